/*
 * Pairs each keyed message with a call that composes it and with the full text expected in each
 * locale, all written out by hand. A reader of the table walks its rows, hands an AppLocalizations
 * object for one locale to the row's function, and compares the result with the text stored under
 * that locale's code. The sample arguments sit inside the functions and appear again, already
 * filled in, in the expected texts, so the two halves of a row must change together. Nothing here
 * reads the catalogue: a wording changed there has to be changed here by hand as well, or the
 * comparison no longer holds.
 */
#pragma once

#include "l10n/app_localizations.h"

#include <QStringView>

#include <functional>
#include <vector>

// Every keyed message in the eight languages with sample arguments (count 4, target
// "Photos", name "gdrive", job name "nightly", job type "Copy", code -3), as the interface is
// meant to show it; kept apart from the catalogue files so that a slip in them is caught.
struct MessageTexts {
    // The name of the message, spelled exactly like the AppLocalizations method its row calls. The
    // compiler checks the method name inside the function but not this string, so after a rename
    // the build points at the call while the key keeps the old spelling until it is edited too. It
    // points to a string literal, so it needs no freeing and stays valid for the whole run.
    const char *key;
    // Composes the message in whatever language the passed object stands for; the row itself
    // chooses none. One function therefore serves all eight texts: with andNMore(4), an English
    // object should give "and 4 more" and a German one "und 4 weitere". The arguments are fixed
    // inside the function, so changing the 4 there means changing it in eight strings. The object
    // arrives as a const reference, so only const methods can be called on it. A row added without
    // a function would still compile if the field were left empty, and calling it would then throw
    // std::bad_function_call.
    std::function<QString(const AppLocalizations &)> compose;
    // Locale code and complete expected text, listed in the same order in every row: de, en, es,
    // fr, ja, ko, zh, zh_TW. The code is a plain char pointer, so == between two of them compares
    // addresses, not letters; wrap it in a string type first. Match the whole code, because "zh"
    // is also the start of "zh_TW" and a prefix test would find the wrong Chinese text. The view
    // does not own its characters: it is valid here because it looks at a literal, and would
    // dangle if it were made from a temporary QString.
    std::vector<std::pair<const char *, QStringView>> byLocale;
};

// Being inline, the table is one object shared by all sources that include this header, and its
// length follows from the rows, so a new message needs no count adjusted. Long texts are split
// into neighbouring literals, which the compiler joins without adding anything: a space between
// two words must stand inside one of the pieces, and Japanese or Chinese text split in
// mid-sentence must not gain one. Punctuation is part of the expectation: French puts a space
// before the colon, some rows use the full-width colon, and curly and straight apostrophes both
// occur. Evening these out here alone would break an exact comparison.
inline const MessageTexts messageTexts[] = {
    { "confirmDragAndDropCopyText", [](const AppLocalizations &l) { return l.confirmDragAndDropCopyText(4, "Photos"); },
        {
            { "de", u"Sind Sie sicher, dass Sie 4 Element(e) nach Photos kopieren möchten?" },
            { "en", u"Are you sure you want to copy 4 item(s) to Photos?" },
            { "es", u"¿Estás seguro de que quieres copiar 4 elemento(s) a Photos?" },
            { "fr", u"Êtes-vous sûr de vouloir copier 4 élément(s) vers Photos ?" },
            { "ja", u"4 件のアイテムを Photos にコピーしてもよろしいですか？" },
            { "ko", u"4 개의 항목을 Photos 에 복사하시겠습니까?" },
            { "zh", u"你确定要复制 4 个项目到 Photos 吗？" },
            { "zh_TW", u"你確定要複製 4 個項目到 Photos 嗎？" },
        } },
    { "confirmDragAndDropMoveText", [](const AppLocalizations &l) { return l.confirmDragAndDropMoveText(4, "Photos"); },
        {
            { "de", u"Sind Sie sicher, dass Sie 4 Element(e) nach Photos verschieben möchten?" },
            { "en", u"Are you sure you want to move 4 item(s) to Photos?" },
            { "es", u"¿Estás seguro de que quieres mover 4 elemento(s) a Photos?" },
            { "fr", u"Êtes-vous sûr de vouloir déplacer 4 élément(s) vers Photos ?" },
            { "ja", u"4 件のアイテムを Photos に移動してもよろしいですか？" },
            { "ko", u"4 개의 항목을 Photos 로 이동하시겠습니까?" },
            { "zh", u"你确定要移动 4 个项目到 Photos 吗？" },
            { "zh_TW", u"你確定要移動 4 個項目到 Photos 嗎？" },
        } },
    { "unmountFailedBecause", [](const AppLocalizations &l) { return l.unmountFailedBecause("device busy"); },
        {
            { "de", u"Aushängen fehlgeschlagen: device busy" },
            { "en", u"unmount failed: device busy" },
            { "es", u"error al desmontar: device busy" },
            { "fr", u"échec du démontage : device busy" },
            { "ja", u"アンマウントに失敗しました: device busy" },
            { "ko", u"마운트 해제 실패: device busy" },
            { "zh", u"卸载失败：device busy" },
            { "zh_TW", u"卸載失敗：device busy" },
        } },
    { "sureToDelete", [](const AppLocalizations &l) { return l.sureToDelete("gdrive"); },
        {
            { "de", u"Möchten Sie gdrive wirklich löschen?" },
            { "en", u"Are you sure you want to delete gdrive?" },
            { "es", u"¿Estás seguro de que deseas eliminar gdrive?" },
            { "fr", u"Êtes-vous sûr de vouloir supprimer gdrive ?" },
            { "ja", u"gdriveを本当に削除しますか?" },
            { "ko", u"gdrive을(를) 정말로 삭제하시겠습니까?" },
            { "zh", u"你确定要删除 gdrive 吗?" },
            { "zh_TW", u"你確定要刪除 gdrive 嗎?" },
        } },
    { "confirmDeleteThisJob", [](const AppLocalizations &l) { return l.confirmDeleteThisJob("nightly"); },
        {
            { "de", u"Möchten Sie nightly wirklich löschen?" },
            { "en", u"Are you sure you want to delete nightly?" },
            { "es", u"¿Estás seguro de que deseas eliminar nightly?" },
            { "fr", u"Êtes-vous sûr de vouloir supprimer nightly ?" },
            { "ja", u"ジョブを削除してもよろしいですか？" },
            { "ko", u"nightly을(를) 정말로 삭제하시겠습니까?" },
            { "zh", u"确定要删除 nightly 吗?" },
            { "zh_TW", u"確定要刪除 nightly 嗎?" },
        } },
    { "deleteAllHistory", [](const AppLocalizations &l) { return l.deleteAllHistory("gdrive"); },
        {
            { "de", u"Möchten Sie wirklich den gesamten Verlauf von gdrive löschen?" },
            { "en", u"Are you sure you want to delete all history of gdrive?" },
            { "es", u"¿Está seguro de que desea eliminar todo el historial de gdrive?" },
            { "fr", u"Êtes-vous sûr de vouloir supprimer tout l'historique de gdrive ?" },
            { "ja", u"gdrive のすべての履歴を削除してもよろしいですか？" },
            { "ko", u"gdrive의 모든 기록을 삭제하시겠습니까?" },
            { "zh", u"您确定要删除 gdrive 的所有历史记录吗？" },
            { "zh_TW", u"您確定要刪除 gdrive 的所有歷史記錄嗎？" },
        } },
    { "historyOfJobName", [](const AppLocalizations &l) { return l.historyOfJobName("nightly"); },
        {
            { "de", u"Verlauf von nightly" },
            { "en", u"History of nightly" },
            { "es", u"Historial de nightly" },
            { "fr", u"Historique de nightly" },
            { "ja", u"nightlyの履歴" },
            { "ko", u"nightly의 이력" },
            { "zh", u"nightly的历史" },
            { "zh_TW", u"nightly的歷史" },
        } },
    { "jobStartedMessage", [](const AppLocalizations &l) { return l.jobStartedMessage("nightly"); },
        {
            { "de", u"Job nightly gestartet." },
            { "en", u"Job nightly started." },
            { "es", u"Trabajo nightly iniciado." },
            { "fr", u"Tâche nightly démarrée." },
            { "ja", u"ジョブ nightly が開始されました。" },
            { "ko", u"작업 nightly 시작됨." },
            { "zh", u"作业 nightly 已开始。" },
            { "zh_TW", u"作業 nightly 已開始。" },
        } },
    { "operationSuccess", [](const AppLocalizations &l) { return l.operationSuccess("Copy"); },
        {
            { "de", u"Copy Anfrage erfolgreich abgeschlossen." },
            { "en", u"Copy request completed successfully." },
            { "es", u"Copy solicitud completada con éxito." },
            { "fr", u"Copy demande terminée avec succès." },
            { "ja", u"Copy リクエストが正常に完了しました。" },
            { "ko", u"Copy 요청이 성공적으로 완료되었습니다." },
            { "zh", u"Copy 请求成功完成。" },
            { "zh_TW", u"Copy 請求成功完成。" },
        } },
    { "operationFailed", [](const AppLocalizations &l) { return l.operationFailed("Copy"); },
        {
            { "de", u"Copy Anfrage fehlgeschlagen." },
            { "en", u"Copy request failed." },
            { "es", u"Copy solicitud fallida." },
            { "fr", u"Copy demande échouée." },
            { "ja", u"Copy リクエストが失敗しました。" },
            { "ko", u"Copy 요청이 실패했습니다." },
            { "zh", u"Copy 请求失败。" },
            { "zh_TW", u"Copy 請求失敗。" },
        } },
    { "rcloneSelfUpdateFailed", [](const AppLocalizations &l) { return l.rcloneSelfUpdateFailed(-3); },
        {
            { "de", u"Rclone-Selbstaktualisierung fehlgeschlagen: -3" },
            { "en", u"Rclone selfupdate failed: -3" },
            { "es", u"Error en la autoactualización de rclone: -3" },
            { "fr", u"Échec de la mise à jour automatique de rclone : -3" },
            { "ja", u"Rclone の自己更新に失敗しました: -3" },
            { "ko", u"Rclone 자체 업데이트에 실패했습니다: -3" },
            { "zh", u"Rclone 自我更新失败: -3" },
            { "zh_TW", u"Rclone 自我更新失敗: -3" },
        } },
    { "invalidMaxAge", [](const AppLocalizations &l) { return l.invalidMaxAge("5x"); },
        {
            { "de",
                u"Das Höchstalter „5x“ kann die Engine nicht lesen: eine Dauer wie 30d, 1.5d, 1w, 1M oder 12h30m45s "
                u"oder ein Datum wie 2026-01-01 verwenden." },
            { "en",
                u"The maximum age \"5x\" is not one the engine reads: use a duration such as 30d, 1.5d, 1w, 1M or "
                u"12h30m45s, or a date such as 2026-01-01." },
            { "es",
                u"La antigüedad máxima \"5x\" no es una que el motor lea: use una duración como 30d, 1.5d, 1w, 1M o "
                u"12h30m45s, o una fecha como 2026-01-01." },
            { "fr",
                u"L'âge maximal « 5x » n'est pas lisible par le moteur : utilisez une durée comme 30d, 1.5d, 1w, 1M ou "
                u"12h30m45s, ou une date comme 2026-01-01." },
            { "ja",
                u"最大経過時間「5x」はエンジンが読み取れません。30d、1.5d、1w、1M、12h30m45s "
                u"のような期間か、2026-01-01 のような日付を指定してください。" },
            { "ko",
                u"최대 기간 \"5x\"은(는) 엔진이 읽을 수 없습니다. 30d, 1.5d, 1w, 1M, 12h30m45s 같은 기간이나 "
                u"2026-01-01 같은 날짜를 사용하세요." },
            { "zh",
                u"引擎无法读取最长时间“5x”：请使用 30d、1.5d、1w、1M 或 12h30m45s 这样的时长，或 2026-01-01 "
                u"这样的日期。" },
            { "zh_TW",
                u"引擎無法讀取最長時間「5x」：請使用 30d、1.5d、1w、1M 或 12h30m45s 這樣的時長，或 2026-01-01 "
                u"這樣的日期。" },
        } },
    { "deleteConnectionWithJobs", [](const AppLocalizations &l) { return l.deleteConnectionWithJobs("NAS", 3); },
        {
            { "de", u"Beim Löschen von NAS werden auch die gespeicherten Jobs gelöscht (3). Löschen?" },
            { "en", u"Deleting NAS also deletes its saved jobs (3). Delete it?" },
            { "es", u"Al eliminar NAS también se eliminan sus trabajos guardados (3). ¿Eliminarla?" },
            { "fr", u"Supprimer NAS supprime aussi ses tâches enregistrées (3). La supprimer ?" },
            { "ja", u"NAS を削除すると、保存済みのジョブ (3) も削除されます。削除しますか?" },
            { "ko", u"NAS을(를) 삭제하면 저장된 작업(3)도 함께 삭제됩니다. 삭제하시겠습니까?" },
            { "zh", u"删除 NAS 也会删除其已保存的作业（3）。要删除吗？" },
            { "zh_TW", u"刪除 NAS 也會刪除其已儲存的工作（3）。要刪除嗎？" },
        } },
    { "couldNotOpenAddress", [](const AppLocalizations &l) { return l.couldNotOpenAddress("mailto:a@b"); },
        {
            { "de",
                u"mailto:a@b konnte nicht geöffnet werden: Es ließ sich weder ein Webbrowser noch ein E-Mail-Programm "
                u"starten." },
            { "en", u"Could not open mailto:a@b: no web browser or mail program could be started." },
            { "es", u"No se pudo abrir mailto:a@b: no se pudo iniciar ningún navegador web ni programa de correo." },
            { "fr",
                u"Impossible d’ouvrir mailto:a@b : aucun navigateur web ni logiciel de messagerie n’a pu être lancé." },
            { "ja", u"mailto:a@b を開けませんでした: Web ブラウザーもメールソフトも起動できませんでした。" },
            { "ko", u"mailto:a@b을(를) 열 수 없습니다: 웹 브라우저나 메일 프로그램을 시작할 수 없습니다." },
            { "zh", u"无法打开 mailto:a@b：无法启动网页浏览器或邮件程序。" },
            { "zh_TW", u"無法開啟 mailto:a@b：無法啟動網頁瀏覽器或郵件程式。" },
        } },
    { "updateCheckFailed", [](const AppLocalizations &l) { return l.updateCheckFailed("x"); },
        {
            { "de", u"Updates konnten nicht geprüft werden: x" },
            { "en", u"Could not check for updates: x" },
            { "es", u"No se pudieron buscar actualizaciones: x" },
            { "fr", u"Impossible de rechercher des mises à jour : x" },
            { "ja", u"アップデートを確認できませんでした: x" },
            { "ko", u"업데이트를 확인할 수 없습니다: x" },
            { "zh", u"无法检查更新：x" },
            { "zh_TW", u"無法檢查更新：x" },
        } },
    { "updateAvailable", [](const AppLocalizations &l) { return l.updateAvailable("2.0"); },
        {
            { "de", u"Tarnwick 2.0 ist verfügbar." },
            { "en", u"Tarnwick 2.0 is available." },
            { "es", u"Tarnwick 2.0 está disponible." },
            { "fr", u"Tarnwick 2.0 est disponible." },
            { "ja", u"Tarnwick 2.0 が利用可能です。" },
            { "ko", u"Tarnwick 2.0을(를) 사용할 수 있습니다." },
            { "zh", u"Tarnwick 2.0 已可用。" },
            { "zh_TW", u"Tarnwick 2.0 已可使用。" },
        } },
    { "rcloneStartFailed",
        [](const AppLocalizations &l) { return l.rcloneStartFailed("Failed to open log file: no such file"); },
        {
            { "de", u"Rclone konnte nicht gestartet werden: Failed to open log file: no such file" },
            { "en", u"Rclone could not be started: Failed to open log file: no such file" },
            { "es", u"No se pudo iniciar rclone: Failed to open log file: no such file" },
            { "fr", u"Impossible de démarrer rclone : Failed to open log file: no such file" },
            { "ja", u"Rclone を起動できませんでした: Failed to open log file: no such file" },
            { "ko", u"Rclone을 시작할 수 없습니다: Failed to open log file: no such file" },
            { "zh", u"无法启动 Rclone：Failed to open log file: no such file" },
            { "zh_TW", u"無法啟動 Rclone：Failed to open log file: no such file" },
        } },
    { "rcloneStoppedGaveUp",
        [](const AppLocalizations &l) { return l.rcloneStoppedGaveUp("bind: address already in use"); },
        {
            { "de", u"Rclone wurde beendet und konnte nicht neu gestartet werden: bind: address already in use" },
            { "en", u"Rclone stopped and could not be started again: bind: address already in use" },
            { "es", u"Rclone se detuvo y no se pudo volver a iniciar: bind: address already in use" },
            { "fr", u"Rclone s’est arrêté et n’a pas pu être redémarré : bind: address already in use" },
            { "ja", u"Rclone が停止し、再起動できませんでした: bind: address already in use" },
            { "ko", u"Rclone이 중지되었고 다시 시작할 수 없습니다: bind: address already in use" },
            { "zh", u"Rclone 已停止，且无法重新启动：bind: address already in use" },
            { "zh_TW", u"Rclone 已停止，且無法重新啟動：bind: address already in use" },
        } },
    { "rcloneRestartedWithoutFlag",
        [](const AppLocalizations &l) { return l.rcloneRestartedWithoutFlag("--s3-directory-markers"); },
        {
            { "de", u"Rclone wurde ohne das ihm unbekannte Flag neu gestartet: --s3-directory-markers" },
            { "en", u"Rclone restarted without the flag it does not know: --s3-directory-markers" },
            { "es", u"Rclone se reinició sin la opción que no conoce: --s3-directory-markers" },
            { "fr", u"Rclone a redémarré sans l’option qu’il ne connaît pas : --s3-directory-markers" },
            { "ja", u"Rclone は認識できないフラグなしで再起動しました: --s3-directory-markers" },
            { "ko", u"Rclone이 알 수 없는 플래그 없이 다시 시작되었습니다: --s3-directory-markers" },
            { "zh", u"Rclone 已重新启动，但未使用它无法识别的标志：--s3-directory-markers" },
            { "zh_TW", u"Rclone 已重新啟動，但未使用它無法識別的旗標：--s3-directory-markers" },
        } },
    { "jobDatabaseUnreadable",
        [](const AppLocalizations &l) { return l.jobDatabaseUnreadable("/home/ann/Documents/tarnwick.db"); },
        {
            { "de",
                u"Die Job-Datenbank konnte nicht gelesen werden und blieb unverändert: "
                u"/home/ann/Documents/tarnwick.db. Die Verbindung wurde gelöscht; ihre gespeicherten Jobs bleiben in "
                u"dieser Datei." },
            { "en",
                u"The job database could not be read and was left as it is: /home/ann/Documents/tarnwick.db. The "
                u"connection was deleted; its saved jobs stay in that file." },
            { "es",
                u"No se pudo leer la base de datos de trabajos y se dejó como estaba: /home/ann/Documents/tarnwick.db. "
                u"La conexión se eliminó; sus trabajos guardados siguen en ese archivo." },
            { "fr",
                u"La base de données des tâches n’a pas pu être lue et a été laissée telle quelle : "
                u"/home/ann/Documents/tarnwick.db. La connexion a été supprimée ; ses tâches enregistrées restent dans "
                u"ce fichier." },
            { "ja",
                u"ジョブのデータベースを読み込めなかったため、そのままにしました: "
                u"/home/ann/Documents/"
                u"tarnwick.db。接続は削除されました。保存済みのジョブはそのファイルに残っています。" },
            { "ko",
                u"작업 데이터베이스를 읽을 수 없어 그대로 두었습니다: /home/ann/Documents/tarnwick.db. 연결은 "
                u"삭제되었으며 저장된 작업은 그 파일에 남아 있습니다." },
            { "zh",
                u"无法读取作业数据库，已保持原样：/home/ann/Documents/"
                u"tarnwick.db。连接已删除；其已保存的作业仍保留在该文件中。" },
            { "zh_TW",
                u"無法讀取工作資料庫，已保持原樣：/home/ann/Documents/"
                u"tarnwick.db。連線已刪除；其已儲存的工作仍保留在該檔案中。" },
        } },
    { "jobNotSaved", [](const AppLocalizations &l) { return l.jobNotSaved("database is locked"); },
        {
            { "de", u"Der Job konnte nicht gespeichert werden: database is locked" },
            { "en", u"The job could not be saved: database is locked" },
            { "es", u"No se pudo guardar el trabajo: database is locked" },
            { "fr", u"La tâche n’a pas pu être enregistrée : database is locked" },
            { "ja", u"ジョブを保存できませんでした: database is locked" },
            { "ko", u"작업을 저장할 수 없습니다: database is locked" },
            { "zh", u"无法保存作业：database is locked" },
            { "zh_TW", u"無法儲存作業：database is locked" },
        } },
    { "nameConflictTitle", [](const AppLocalizations &l) { return l.nameConflictTitle(4, "Photos"); },
        {
            { "de", u"4 Elemente sind in Photos schon vorhanden" },
            { "en", u"4 items already exist in Photos" },
            { "es", u"4 elementos ya existen en Photos" },
            { "fr", u"4 éléments existent déjà dans Photos" },
            { "ja", u"Photos に同じ名前の項目が 4 件あります" },
            { "ko", u"Photos에 같은 이름의 항목이 4개 있습니다" },
            { "zh", u"Photos 中已有 4 个同名项目" },
            { "zh_TW", u"Photos 中已有 4 個同名項目" },
        } },
    { "andNMore", [](const AppLocalizations &l) { return l.andNMore(4); },
        {
            { "de", u"und 4 weitere" },
            { "en", u"and 4 more" },
            { "es", u"y 4 más" },
            { "fr", u"et 4 autres" },
            { "ja", u"ほか 4 件" },
            { "ko", u"외 4개" },
            { "zh", u"以及另外 4 个" },
            { "zh_TW", u"以及另外 4 個" },
        } },
    { "nameConflictMerged", [](const AppLocalizations &l) { return l.nameConflictMerged("gdrive"); },
        {
            { "de", u"gdrive (Ordner: wird zusammengeführt)" },
            { "en", u"gdrive (folder: will be merged)" },
            { "es", u"gdrive (carpeta: se combinará)" },
            { "fr", u"gdrive (dossier : sera fusionné)" },
            { "ja", u"gdrive（フォルダー：統合されます）" },
            { "ko", u"gdrive (폴더: 병합됩니다)" },
            { "zh", u"gdrive（文件夹：将被合并）" },
            { "zh_TW", u"gdrive（資料夾：將被合併）" },
        } },
    { "targetUnreadable", [](const AppLocalizations &l) { return l.targetUnreadable("Photos", "directory not found"); },
        {
            { "de",
                u"Der jetzige Inhalt von Photos konnte nicht gelesen werden, daher wurde nichts übertragen: directory "
                u"not found" },
            { "en", u"What Photos holds now could not be read, so nothing was transferred: directory not found" },
            { "es",
                u"No se pudo leer lo que contiene ahora Photos, así que no se transfirió nada: directory not found" },
            { "fr",
                u"Le contenu actuel de Photos n’a pas pu être lu, rien n’a donc été transféré : directory not found" },
            { "ja", u"Photos の現在の内容を読み取れなかったため、何も転送されませんでした：directory not found" },
            { "ko", u"Photos의 현재 내용을 읽을 수 없어 아무것도 전송하지 않았습니다: directory not found" },
            { "zh", u"无法读取 Photos 的当前内容，因此没有传输任何内容：directory not found" },
            { "zh_TW", u"無法讀取 Photos 的目前內容，因此沒有傳輸任何內容：directory not found" },
        } },
    { "nameCheckUnreadable", [](const AppLocalizations &l) { return l.nameCheckUnreadable("directory not found"); },
        {
            { "de", u"Der Ordner konnte zur Prüfung des Namens nicht gelesen werden: directory not found" },
            { "en", u"The folder could not be read to check the name: directory not found" },
            { "es", u"No se pudo leer la carpeta para comprobar el nombre: directory not found" },
            { "fr", u"Le dossier n’a pas pu être lu pour vérifier le nom : directory not found" },
            { "ja", u"名前を確認するためにフォルダーを読み取れませんでした：directory not found" },
            { "ko", u"이름을 확인하기 위해 폴더를 읽을 수 없습니다: directory not found" },
            { "zh", u"无法读取文件夹以检查名称：directory not found" },
            { "zh_TW", u"無法讀取資料夾以檢查名稱：directory not found" },
        } },
    { "bisyncSafetyAbort",
        [](const AppLocalizations &l) { return l.bisyncSafetyAbort(4, 6, 50, "walkalias:/bi_b", "data/bi_a"); },
        {
            { "de",
                u"Die beidseitige Synchronisierung wurde angehalten, bevor sie etwas geändert hat: 4 von 6 Dateien "
                u"wurden seit dem letzten Lauf in walkalias:/bi_b gelöscht, mehr als die 50 %, die ein Lauf übernehmen "
                u"darf. Ein Lauf mit --force löscht dieselben 4 Dateien in data/bi_a: Führen Sie ihn nur so aus, wenn "
                u"sie absichtlich gelöscht wurden." },
            { "en",
                u"The two-way sync stopped before changing anything: 4 of 6 files were deleted in walkalias:/bi_b "
                u"since the last run, more than the 50 % a run may carry over. A run with --force deletes the same 4 "
                u"files in data/bi_a: run it so only if they were deleted on purpose." },
            { "es",
                u"La sincronización bidireccional se detuvo antes de cambiar nada: se eliminaron 4 de 6 archivos en "
                u"walkalias:/bi_b desde la última ejecución, más del 50 % que una ejecución puede trasladar. Una "
                u"ejecución con --force elimina esos mismos 4 archivos en data/bi_a: ejecútela así solo si se "
                u"eliminaron a propósito." },
            { "fr",
                u"La synchronisation bidirectionnelle s’est arrêtée avant de modifier quoi que ce soit : 4 fichiers "
                u"sur 6 ont été supprimés dans walkalias:/bi_b depuis la dernière exécution, plus que les 50 % qu’une "
                u"exécution peut reporter. Une exécution avec --force supprime ces mêmes 4 fichiers dans data/bi_a : "
                u"ne la lancez ainsi que s’ils ont été supprimés volontairement." },
            { "ja",
                u"双方向同期は何も変更せずに停止しました: 前回の実行以降、walkalias:/bi_b で 6 個中 4 "
                u"個のファイルが削除されており、1 回の実行で反映できる 50 % を超えています。--force "
                u"付きで実行すると、同じ 4 個のファイルが data/bi_a "
                u"でも削除されます。意図的に削除した場合にのみ実行してください。" },
            { "ko",
                u"양방향 동기화가 아무것도 변경하기 전에 중지되었습니다: 지난 실행 이후 walkalias:/bi_b에서 파일 6개 "
                u"중 4개가 삭제되었으며, 한 번의 실행에서 반영할 수 있는 50%를 넘습니다. --force로 실행하면 같은 파일 "
                u"4개가 data/bi_a에서도 삭제됩니다. 일부러 삭제한 경우에만 그렇게 실행하세요." },
            { "zh",
                u"双向同步在更改任何内容之前已停止：自上次运行以来，walkalias:/bi_b 中 6 个文件里有 4 "
                u"个已被删除，超过单次运行允许同步的 50%。使用 --force 运行会在 data/bi_a 中删除同样的 4 "
                u"个文件：仅当这些文件是有意删除时才这样运行。" },
            { "zh_TW",
                u"雙向同步在變更任何內容之前已停止：自上次執行以來，walkalias:/bi_b 中 6 個檔案裡有 4 "
                u"個已被刪除，超過單次執行允許同步的 50%。使用 --force 執行會在 data/bi_a 中刪除同樣的 4 "
                u"個檔案：僅當這些檔案是刻意刪除時才這樣執行。" },
        } },
    { "runWithForceDeleting", [](const AppLocalizations &l) { return l.runWithForceDeleting(4, "data/bi_a"); },
        {
            { "de", u"Mit --force ausführen (löscht 4 Dateien in data/bi_a)" },
            { "en", u"Run with --force (deletes 4 files in data/bi_a)" },
            { "es", u"Ejecutar con --force (elimina 4 archivos en data/bi_a)" },
            { "fr", u"Exécuter avec --force (supprime 4 fichiers dans data/bi_a)" },
            { "ja", u"--force 付きで実行 (data/bi_a の 4 個のファイルを削除)" },
            { "ko", u"--force로 실행 (data/bi_a에서 파일 4개 삭제)" },
            { "zh", u"使用 --force 运行（删除 data/bi_a 中的 4 个文件）" },
            { "zh_TW", u"使用 --force 執行（刪除 data/bi_a 中的 4 個檔案）" },
        } },
    { "stopProcess", [](const AppLocalizations &l) { return l.stopProcess(4); },
        {
            { "de", u"Prozess 4 beenden" },
            { "en", u"Stop process 4" },
            { "es", u"Detener el proceso 4" },
            { "fr", u"Arrêter le processus 4" },
            { "ja", u"プロセス 4 を停止" },
            { "ko", u"프로세스 4 중지" },
            { "zh", u"停止进程 4" },
            { "zh_TW", u"停止程序 4" },
        } },
    { "filtersRefused", [](const AppLocalizations &l) { return l.filtersRefused("error in pattern"); },
        {
            { "de", u"Die Engine lehnt diese Filter ab: error in pattern" },
            { "en", u"The engine refuses these filters: error in pattern" },
            { "es", u"El motor rechaza estos filtros: error in pattern" },
            { "fr", u"Le moteur refuse ces filtres : error in pattern" },
            { "ja", u"エンジンはこのフィルターを受け付けません: error in pattern" },
            { "ko", u"엔진이 이 필터를 거부합니다: error in pattern" },
            { "zh", u"引擎拒绝这些过滤器：error in pattern" },
            { "zh_TW", u"引擎拒絕這些篩選器：error in pattern" },
        } },
    { "bisyncLockHeld", [](const AppLocalizations &l) { return l.bisyncLockHeld("/cache/bisync/a..b.lck", 4); },
        {
            { "de",
                u"Die beidseitige Synchronisierung ist durch /cache/bisync/a..b.lck gesperrt: Ein Lauf dieses Paars "
                u"läuft noch im Prozess 4. Führen Sie ihn erneut aus, wenn dieser Lauf beendet ist." },
            { "en",
                u"The two-way sync is locked by /cache/bisync/a..b.lck: a run of this pair is still going on in "
                u"process 4. Run it again once that run has ended." },
            { "es",
                u"La sincronización bidireccional está bloqueada por /cache/bisync/a..b.lck: una ejecución de este par "
                u"sigue en curso en el proceso 4. Vuelva a ejecutarla cuando esa ejecución haya terminado." },
            { "fr",
                u"La synchronisation bidirectionnelle est verrouillée par /cache/bisync/a..b.lck : une exécution de "
                u"cette paire est toujours en cours dans le processus 4. Relancez-la une fois cette exécution "
                u"terminée." },
            { "ja",
                u"双方向同期は /cache/bisync/a..b.lck によってロックされています: このペアの実行がプロセス 4 "
                u"でまだ続いています。その実行が終わってから再度実行してください。" },
            { "ko",
                u"양방향 동기화가 /cache/bisync/a..b.lck에 의해 잠겨 있습니다: 이 쌍의 실행이 프로세스 4에서 아직 진행 "
                u"중입니다. 그 실행이 끝난 뒤 다시 실행하세요." },
            { "zh",
                u"双向同步被 /cache/bisync/a..b.lck 锁定：此对文件夹的一次运行仍在进程 4 "
                u"中进行。请在该运行结束后再次运行。" },
            { "zh_TW",
                u"雙向同步被 /cache/bisync/a..b.lck 鎖定：此對資料夾的一次執行仍在程序 4 "
                u"中進行。請在該執行結束後再次執行。" },
        } },
    { "bisyncLocked", [](const AppLocalizations &l) { return l.bisyncLocked("/cache/bisync/a..b.lck"); },
        {
            { "de",
                u"Die beidseitige Synchronisierung ist durch /cache/bisync/a..b.lck gesperrt, das ein nicht beendeter "
                u"Lauf hinterlassen hat. Derzeit läuft kein Lauf dieses Jobs; wenn Sie die Sperre entfernen, kann er "
                u"wieder laufen." },
            { "en",
                u"The two-way sync is locked by /cache/bisync/a..b.lck, left by a run that did not end. No run of this "
                u"job is going on now; removing the lock lets it run again." },
            { "es",
                u"La sincronización bidireccional está bloqueada por /cache/bisync/a..b.lck, que dejó una ejecución "
                u"que no terminó. Ahora no hay ninguna ejecución de este trabajo en curso; al quitar el bloqueo podrá "
                u"ejecutarse de nuevo." },
            { "fr",
                u"La synchronisation bidirectionnelle est verrouillée par /cache/bisync/a..b.lck, laissé par une "
                u"exécution qui ne s’est pas terminée. Aucune exécution de cette tâche n’est en cours ; retirer le "
                u"verrou lui permet de s’exécuter à nouveau." },
            { "ja",
                u"双方向同期は /cache/bisync/a..b.lck "
                u"によってロックされています。これは終了しなかった実行が残したものです。現在このジョブの実行はありませ"
                u"ん。ロックを削除すると再び実行できます。" },
            { "ko",
                u"양방향 동기화가 /cache/bisync/a..b.lck에 의해 잠겨 있습니다. 끝나지 않은 실행이 남긴 것입니다. 지금 "
                u"이 작업의 실행은 없습니다. 잠금을 제거하면 다시 실행할 수 있습니다." },
            { "zh",
                u"双向同步被 /cache/bisync/a..b.lck "
                u"锁定，这是一次未结束的运行留下的。此作业当前没有正在进行的运行；移除锁即可再次运行。" },
            { "zh_TW",
                u"雙向同步被 /cache/bisync/a..b.lck "
                u"鎖定，這是一次未結束的執行留下的。此作業目前沒有正在進行的執行；移除鎖即可再次執行。" },
        } },
    { "runFailedFor", [](const AppLocalizations &l) { return l.runFailedFor("gdrive:Photos", "permission denied"); },
        {
            { "de", u"Der Lauf nach gdrive:Photos ist fehlgeschlagen: permission denied" },
            { "en", u"The run to gdrive:Photos failed: permission denied" },
            { "es", u"La ejecución hacia gdrive:Photos falló: permission denied" },
            { "fr", u"L’exécution vers gdrive:Photos a échoué : permission denied" },
            { "ja", u"gdrive:Photos への実行に失敗しました: permission denied" },
            { "ko", u"gdrive:Photos(으)로의 실행이 실패했습니다: permission denied" },
            { "zh", u"到 gdrive:Photos 的运行失败：permission denied" },
            { "zh_TW", u"到 gdrive:Photos 的執行失敗：permission denied" },
        } },
    { "bothSidesChanged", [](const AppLocalizations &l) { return l.bothSidesChanged(4, "a.txt, b.txt"); },
        {
            { "de", u"4 Dateien wurden auf beiden Seiten geändert: beide behalten als …path1 / …path2: a.txt, b.txt" },
            { "en", u"4 files changed on both sides: both kept as …path1 / …path2: a.txt, b.txt" },
            { "es", u"4 archivos cambiaron en ambos lados: se conservan ambos como …path1 / …path2: a.txt, b.txt" },
            { "fr",
                u"4 fichiers ont changé des deux côtés : les deux sont conservés en …path1 / …path2 : a.txt, b.txt" },
            { "ja",
                u"4 個のファイルが両側で変更されました。両方とも …path1 / …path2 として保持されています: a.txt, "
                u"b.txt" },
            { "ko", u"파일 4개가 양쪽에서 변경되었습니다. 둘 다 …path1 / …path2로 보관됩니다: a.txt, b.txt" },
            { "zh", u"4 个文件在两侧都有更改：两份都保留为 …path1 / …path2：a.txt, b.txt" },
            { "zh_TW", u"4 個檔案在兩側都有變更：兩份都保留為 …path1 / …path2：a.txt, b.txt" },
        } },
    { "invalidMaxSize", [](const AppLocalizations &l) { return l.invalidMaxSize("abc"); },
        {
            { "de", u"Die Höchstgröße „abc“ ist keine Zahl von Megabytes: eine Zahl wie 100 oder 1.5 verwenden." },
            { "en", u"The maximum size \"abc\" is no number of megabytes: use a number such as 100 or 1.5." },
            { "es", u"El tamaño máximo \"abc\" no es un número de megabytes: use un número como 100 o 1.5." },
            { "fr",
                u"La taille maximale « abc » n'est pas un nombre de mégaoctets : utilisez un nombre comme 100 ou "
                u"1.5." },
            { "ja", u"最大サイズ「abc」はメガバイト数ではありません。100 や 1.5 のような数値を使ってください。" },
            { "ko", u"최대 크기 \"abc\"은(는) 메가바이트 수가 아닙니다. 100 또는 1.5 같은 숫자를 사용하세요." },
            { "zh", u"最大大小“abc”不是有效的兆字节数：请使用 100 或 1.5 这样的数字。" },
            { "zh_TW", u"最大大小「abc」不是有效的百萬位元組數：請使用 100 或 1.5 這樣的數字。" },
        } },
    { "invalidMaxDepth", [](const AppLocalizations &l) { return l.invalidMaxDepth("1.5"); },
        {
            { "de", u"Die Höchsttiefe „1.5“ ist keine ganze Zahl." },
            { "en", u"The maximum depth \"1.5\" is no whole number." },
            { "es", u"La profundidad máxima \"1.5\" no es un número entero." },
            { "fr", u"La profondeur maximale « 1.5 » n'est pas un nombre entier." },
            { "ja", u"最大深さ「1.5」は整数ではありません。" },
            { "ko", u"최대 깊이 \"1.5\"은(는) 정수가 아닙니다." },
            { "zh", u"最大深度“1.5”不是整数。" },
            { "zh_TW", u"最大深度「1.5」不是整數。" },
        } },
    { "jobNotStartedFor",
        [](const AppLocalizations &l) { return l.jobNotStartedFor("box:backup", "directory not found"); },
        {
            { "de", u"Der Job wurde für box:backup nicht gestartet: directory not found" },
            { "en", u"The job was not started for box:backup: directory not found" },
            { "es", u"El trabajo no se inició para box:backup: directory not found" },
            { "fr", u"La tâche n’a pas été lancée pour box:backup : directory not found" },
            { "ja", u"box:backup へのジョブは開始されませんでした: directory not found" },
            { "ko", u"box:backup에 대한 작업이 시작되지 않았습니다: directory not found" },
            { "zh", u"未能为 box:backup 启动作业：directory not found" },
            { "zh_TW", u"未能為 box:backup 啟動作業：directory not found" },
        } },
    { "jobDatabaseUnusable",
        [](const AppLocalizations &l) {
            // The file comes first and the reason second. Both are strings, so swapping them would
            // still compile and only show as a mismatch with the texts, which in every language
            // name the path before the reason. English gives "The job database
            // /home/ann/Documents/tarnwick.db could not be used: database or disk is full". The
            // reason stays in English in all eight texts because it is an argument that is
            // inserted as it stands, not a part of the translation. Unlike jobDatabaseLeftAsIs,
            // which takes the same pair, this message does not say that the file was left
            // unchanged.
            return l.jobDatabaseUnusable("/home/ann/Documents/tarnwick.db", "database or disk is full");
        },
        {
            { "de",
                u"Die Job-Datenbank /home/ann/Documents/tarnwick.db konnte nicht verwendet werden: database or disk is "
                u"full" },
            { "en", u"The job database /home/ann/Documents/tarnwick.db could not be used: database or disk is full" },
            { "es",
                u"No se pudo usar la base de datos de trabajos /home/ann/Documents/tarnwick.db: database or disk is "
                u"full" },
            { "fr",
                u"La base de données des tâches /home/ann/Documents/tarnwick.db n’a pas pu être utilisée : database or "
                u"disk is full" },
            { "ja",
                u"ジョブデータベース /home/ann/Documents/tarnwick.db を使用できませんでした: database or disk is "
                u"full" },
            { "ko",
                u"작업 데이터베이스 /home/ann/Documents/tarnwick.db을(를) 사용할 수 없습니다: database or disk is "
                u"full" },
            { "zh", u"无法使用作业数据库 /home/ann/Documents/tarnwick.db：database or disk is full" },
            { "zh_TW", u"無法使用作業資料庫 /home/ann/Documents/tarnwick.db：database or disk is full" },
        } },
    { "settingNotStored",
        [](const AppLocalizations &l) {
            // Path first, then the system's reason, as in jobDatabaseUnusable. The path contains
            // dots and ends directly before the colon, so the join between the two arguments is
            // where the languages differ: English has "Tarnwick.conf: No space", French
            // "Tarnwick.conf : No space" with a space on both sides, and Chinese a full-width
            // colon with no space at all. The reason ends the message and none of the texts puts a
            // full stop after it, so one added to the argument would show up in all eight.
            return l.settingNotStored("/home/ann/.config/Tarnwick/Tarnwick.conf", "No space left on device");
        },
        {
            { "de",
                u"Die Einstellung konnte nicht in /home/ann/.config/Tarnwick/Tarnwick.conf gespeichert werden: No "
                u"space left on device" },
            { "en",
                u"The setting could not be stored in /home/ann/.config/Tarnwick/Tarnwick.conf: No space left on "
                u"device" },
            { "es",
                u"No se pudo guardar el ajuste en /home/ann/.config/Tarnwick/Tarnwick.conf: No space left on device" },
            { "fr",
                u"Le paramètre n’a pas pu être enregistré dans /home/ann/.config/Tarnwick/Tarnwick.conf : No space "
                u"left on device" },
            { "ja",
                u"設定を /home/ann/.config/Tarnwick/Tarnwick.conf に保存できませんでした: No space left on device" },
            { "ko", u"설정을 /home/ann/.config/Tarnwick/Tarnwick.conf에 저장할 수 없습니다: No space left on device" },
            { "zh", u"无法将设置保存到 /home/ann/.config/Tarnwick/Tarnwick.conf：No space left on device" },
            { "zh_TW", u"無法將設定儲存到 /home/ann/.config/Tarnwick/Tarnwick.conf：No space left on device" },
        } },
    { "jobDatabaseLeftAsIs",
        [](const AppLocalizations &l) {
            // Takes the same two arguments as jobDatabaseUnusable, with the same path, but its
            // texts add that the file was left as it is. That clause stands between the path and
            // the reason, so the path no longer touches the colon: "... could not be used and was
            // left as it is: database disk image is malformed". The different reason also keeps
            // the two rows apart when a mismatch is printed. jobDatabaseUnreadable is a third
            // wording, with a path and no reason, which goes on to tell what became of the
            // connection and its jobs.
            return l.jobDatabaseLeftAsIs("/home/ann/Documents/tarnwick.db", "database disk image is malformed");
        },
        {
            { "de",
                u"Die Job-Datenbank /home/ann/Documents/tarnwick.db konnte nicht verwendet werden und blieb "
                u"unverändert: database disk image is malformed" },
            { "en",
                u"The job database /home/ann/Documents/tarnwick.db could not be used and was left as it is: database "
                u"disk image is malformed" },
            { "es",
                u"No se pudo usar la base de datos de trabajos /home/ann/Documents/tarnwick.db y se dejó como estaba: "
                u"database disk image is malformed" },
            { "fr",
                u"La base de données des tâches /home/ann/Documents/tarnwick.db n’a pas pu être utilisée et a été "
                u"laissée telle quelle : database disk image is malformed" },
            { "ja",
                u"ジョブデータベース /home/ann/Documents/tarnwick.db を使用できなかったため、そのままにしました: "
                u"database disk image is malformed" },
            { "ko",
                u"작업 데이터베이스 /home/ann/Documents/tarnwick.db을(를) 사용할 수 없어 그대로 두었습니다: database "
                u"disk image is malformed" },
            { "zh",
                u"无法使用作业数据库 /home/ann/Documents/tarnwick.db，已保持原样：database disk image is malformed" },
            { "zh_TW",
                u"無法使用作業資料庫 /home/ann/Documents/tarnwick.db，已保持原樣：database disk image is malformed" },
        } },
    { "rcloneRefusedFlag",
        [](const AppLocalizations &l) {
            // The flag is named twice in the result, and that is intended: once from the first
            // argument and once inside the engine's own error line, which is the second. English
            // therefore reads "refused the flag --bwlimit 5M: Error: unknown flag: --bwlimit 5M."
            // The flag carries its value after a space, so the sample also covers an argument made
            // of two words. Here the reason is not the end of the message: the full stop after it
            // and the sentence about the earlier flags belong to the translation, so the error
            // argument must come without a full stop of its own.
            return l.rcloneRefusedFlag("--bwlimit 5M", "Error: unknown flag: --bwlimit 5M");
        },
        {
            { "de",
                u"Rclone hat das Flag --bwlimit 5M abgelehnt: Error: unknown flag: --bwlimit 5M. Es läuft wieder mit "
                u"den bisherigen Flags." },
            { "en",
                u"Rclone refused the flag --bwlimit 5M: Error: unknown flag: --bwlimit 5M. It runs again with the "
                u"flags it had before." },
            { "es",
                u"Rclone rechazó la opción --bwlimit 5M: Error: unknown flag: --bwlimit 5M. Se ejecuta de nuevo con "
                u"las opciones que tenía antes." },
            { "fr",
                u"Rclone a refusé l’option --bwlimit 5M : Error: unknown flag: --bwlimit 5M. Il tourne de nouveau avec "
                u"les options qu’il avait avant." },
            { "ja",
                u"Rclone はフラグ --bwlimit 5M を拒否しました: Error: unknown flag: --bwlimit "
                u"5M。以前のフラグで再び実行しています。" },
            { "ko",
                u"Rclone이 플래그 --bwlimit 5M을(를) 거부했습니다: Error: unknown flag: --bwlimit 5M. 이전 플래그로 "
                u"다시 실행 중입니다." },
            { "zh",
                u"Rclone 拒绝了标志 --bwlimit 5M：Error: unknown flag: --bwlimit 5M。它已使用之前的标志重新运行。" },
            { "zh_TW",
                u"Rclone 拒絕了旗標 --bwlimit 5M：Error: unknown flag: --bwlimit 5M。它已使用之前的旗標重新執行。" },
        } },
    { "noFileManager", [](const AppLocalizations &l) { return l.noFileManager("/mnt/photos"); },
        {
            { "de", u"Es konnte kein Dateimanager gestartet werden, um /mnt/photos zu öffnen." },
            { "en", u"No file manager could be started to open /mnt/photos." },
            { "es", u"No se pudo iniciar ningún gestor de archivos para abrir /mnt/photos." },
            { "fr", u"Aucun gestionnaire de fichiers n’a pu être lancé pour ouvrir /mnt/photos." },
            { "ja", u"/mnt/photos を開くためのファイルマネージャーを起動できませんでした。" },
            { "ko", u"/mnt/photos을(를) 열 파일 관리자를 시작할 수 없습니다." },
            { "zh", u"无法启动文件管理器来打开 /mnt/photos。" },
            { "zh_TW", u"無法啟動檔案管理員來開啟 /mnt/photos。" },
        } },
    { "cannotMoveRoot", [](const AppLocalizations &l) { return l.cannotMoveRoot("gdrive"); },
        {
            { "de", u"„gdrive“ ist der oberste Ordner seines Speichers und kann nicht verschoben werden." },
            { "en", u"\"gdrive\" is the top folder of its storage and cannot be moved." },
            { "es", u"\"gdrive\" es la carpeta superior de su almacenamiento y no se puede mover." },
            { "fr", u"« gdrive » est le dossier racine de son stockage et ne peut pas être déplacé." },
            { "ja", u"「gdrive」はストレージの最上位フォルダーのため移動できません。" },
            { "ko", u"\"gdrive\"은(는) 저장소의 최상위 폴더이므로 이동할 수 없습니다." },
            { "zh", u"“gdrive”是其存储的顶层文件夹，无法移动。" },
            { "zh_TW", u"「gdrive」是其儲存空間的頂層資料夾，無法移動。" },
        } },
    { "cannotPasteIntoItself", [](const AppLocalizations &l) { return l.cannotPasteIntoItself("Photos"); },
        {
            { "de", u"„Photos“ kann nicht in sich selbst oder in einen Ordner darin abgelegt werden." },
            { "en", u"\"Photos\" cannot go into itself or into a folder inside it." },
            { "es", u"\"Photos\" no puede ir dentro de sí misma ni de una carpeta que contiene." },
            { "fr", u"« Photos » ne peut pas aller dans lui-même ni dans un dossier qu’il contient." },
            { "ja", u"「Photos」をそれ自身やその中のフォルダーに入れることはできません。" },
            { "ko", u"\"Photos\"을(를) 자기 자신이나 그 안의 폴더에 넣을 수 없습니다." },
            { "zh", u"“Photos”不能放入其自身或其中的文件夹。" },
            { "zh_TW", u"「Photos」不能放入其自身或其中的資料夾。" },
        } },
    { "alreadyInFolder", [](const AppLocalizations &l) { return l.alreadyInFolder("backup", "a.txt, b.txt"); },
        {
            { "de", u"Schon in backup, daher unverändert gelassen: a.txt, b.txt" },
            { "en", u"Already in backup, so left as they are: a.txt, b.txt" },
            { "es", u"Ya están en backup, así que se dejaron como estaban: a.txt, b.txt" },
            { "fr", u"Déjà dans backup, donc laissés tels quels : a.txt, b.txt" },
            { "ja", u"すでに backup にあるため、そのままにしました：a.txt, b.txt" },
            { "ko", u"이미 backup에 있으므로 그대로 두었습니다: a.txt, b.txt" },
            { "zh", u"已在 backup 中，因此保持原样：a.txt, b.txt" },
            { "zh_TW", u"已在 backup 中，因此保持原樣：a.txt, b.txt" },
        } },
    { "nameConflictFolderThere", [](const AppLocalizations &l) { return l.nameConflictFolderThere("notes"); },
        {
            { "de", u"notes (dort ist ein Ordner: wird übersprungen)" },
            { "en", u"notes (a folder is there: skipped)" },
            { "es", u"notes (ahí hay una carpeta: se omitirá)" },
            { "fr", u"notes (un dossier s’y trouve : sera ignoré)" },
            { "ja", u"notes（フォルダーがあります：スキップされます）" },
            { "ko", u"notes (폴더가 있음: 건너뜁니다)" },
            { "zh", u"notes（该处是文件夹：将跳过）" },
            { "zh_TW", u"notes（該處是資料夾：將略過）" },
        } },
    { "nameConflictFileThere", [](const AppLocalizations &l) { return l.nameConflictFileThere("notes"); },
        {
            { "de", u"notes (dort ist eine Datei: wird übersprungen)" },
            { "en", u"notes (a file is there: skipped)" },
            { "es", u"notes (ahí hay un archivo: se omitirá)" },
            { "fr", u"notes (un fichier s’y trouve : sera ignoré)" },
            { "ja", u"notes（ファイルがあります：スキップされます）" },
            { "ko", u"notes (파일이 있음: 건너뜁니다)" },
            { "zh", u"notes（该处是文件：将跳过）" },
            { "zh_TW", u"notes（該處是檔案：將略過）" },
        } },
};
