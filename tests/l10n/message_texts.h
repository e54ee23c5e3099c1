#pragma once

#include "l10n/app_localizations.h"

#include <QStringView>

#include <functional>
#include <vector>

// Every keyed message in the eight languages with sample arguments (count 4, target
// "Photos", name "gdrive", job name "nightly", job type "Copy", code -3), as the interface is
// meant to show it; kept apart from the catalogue files so that a slip in them is caught.
struct MessageTexts {
    const char *key;
    std::function<QString(const AppLocalizations &)> compose;
    std::vector<std::pair<const char *, QStringView>> byLocale;
};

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
                u"Das Höchstalter „5x“ ist keine Dauer: ganze Zahlen gefolgt von y, d, h, m oder s verwenden, etwa 30d "
                u"oder 12h30m." },
            { "en",
                u"The maximum age \"5x\" is no duration: use whole numbers followed by y, d, h, m or s, such as 30d or "
                u"12h30m." },
            { "es",
                u"La antigüedad máxima \"5x\" no es una duración: use números enteros seguidos de y, d, h, m o s, como "
                u"30d o 12h30m." },
            { "fr",
                u"L'âge maximal « 5x » n'est pas une durée : utilisez des nombres entiers suivis de y, d, h, m ou s, "
                u"par exemple 30d ou 12h30m." },
            { "ja",
                u"最大経過時間「5x」は期間ではありません。30d や 12h30m のように、整数の後に y、d、h、m、s "
                u"を付けてください。" },
            { "ko",
                u"최대 기간 \"5x\"은(는) 기간이 아닙니다. 30d 또는 12h30m처럼 정수 뒤에 y, d, h, m, s를 붙이세요." },
            { "zh", u"最长时间“5x”不是有效的时长：请使用整数后跟 y、d、h、m 或 s，例如 30d 或 12h30m。" },
            { "zh_TW", u"最長時間「5x」不是有效的時長：請使用整數後接 y、d、h、m 或 s，例如 30d 或 12h30m。" },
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
    { "bisyncSafetyAbort", [](const AppLocalizations &l) { return l.bisyncSafetyAbort(3, 4, 50, "/data/photos/"); },
        {
            { "de",
                u"Die beidseitige Synchronisierung wurde angehalten, bevor sie etwas geändert hat: Sie würde 3 von 4 "
                u"Dateien in /data/photos/ löschen, mehr als die 50 %, die ein Lauf löschen darf. Wenn diese Dateien "
                u"absichtlich gelöscht wurden, führen Sie sie mit --force aus." },
            { "en",
                u"The two-way sync stopped before changing anything: it would delete 3 of 4 files in /data/photos/, "
                u"more than the 50 % a run may delete. If those files were deleted on purpose, run it with --force." },
            { "es",
                u"La sincronización bidireccional se detuvo antes de cambiar nada: eliminaría 3 de 4 archivos en "
                u"/data/photos/, más del 50 % que una ejecución puede eliminar. Si esos archivos se eliminaron a "
                u"propósito, ejecútela con --force." },
            { "fr",
                u"La synchronisation bidirectionnelle s’est arrêtée avant de modifier quoi que ce soit : elle "
                u"supprimerait 3 fichiers sur 4 dans /data/photos/, plus que les 50 % qu’une exécution peut supprimer. "
                u"Si ces fichiers ont été supprimés volontairement, lancez-la avec --force." },
            { "ja",
                u"双方向同期は何も変更せずに停止しました: /data/photos/ の 4 個中 3 "
                u"個のファイルが削除されることになり、1 回の実行で削除できる 50 % "
                u"を超えています。これらのファイルを意図的に削除した場合は、--force 付きで実行してください。" },
            { "ko",
                u"양방향 동기화가 아무것도 변경하기 전에 중지되었습니다: /data/photos/에서 파일 4개 중 3개가 삭제되며, "
                u"한 번의 실행에서 삭제할 수 있는 50%를 넘습니다. 이 파일들을 일부러 삭제했다면 --force로 "
                u"실행하세요." },
            { "zh",
                u"双向同步在更改任何内容之前已停止：它将删除 /data/photos/ 中 4 个文件里的 3 "
                u"个，超过单次运行允许删除的 50%。如果这些文件是有意删除的，请使用 --force 运行。" },
            { "zh_TW",
                u"雙向同步在變更任何內容之前已停止：它將刪除 /data/photos/ 中 4 個檔案裡的 3 "
                u"個，超過單次執行允許刪除的 50%。如果這些檔案是刻意刪除的，請使用 --force 執行。" },
        } },
    { "runWithForceDeleting", [](const AppLocalizations &l) { return l.runWithForceDeleting(4); },
        {
            { "de", u"Mit --force ausführen (löscht 4 Dateien)" },
            { "en", u"Run with --force (deletes 4 files)" },
            { "es", u"Ejecutar con --force (elimina 4 archivos)" },
            { "fr", u"Exécuter avec --force (supprime 4 fichiers)" },
            { "ja", u"--force 付きで実行 (4 個のファイルを削除)" },
            { "ko", u"--force로 실행 (파일 4개 삭제)" },
            { "zh", u"使用 --force 运行（删除 4 个文件）" },
            { "zh_TW", u"使用 --force 執行（刪除 4 個檔案）" },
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
};
