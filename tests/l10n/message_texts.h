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
    {"confirmDragAndDropCopyText", [](const AppLocalizations &l) { return l.confirmDragAndDropCopyText(4, "Photos"); },
     {
         {"de", u"Sind Sie sicher, dass Sie 4 Element(e) nach Photos kopieren möchten?"},
         {"en", u"Are you sure you want to copy 4 item(s) to Photos?"},
         {"es", u"¿Estás seguro de que quieres copiar 4 elemento(s) a Photos?"},
         {"fr", u"Êtes-vous sûr de vouloir copier 4 élément(s) vers Photos ?"},
         {"ja", u"4 件のアイテムを Photos にコピーしてもよろしいですか？"},
         {"ko", u"4 개의 항목을 Photos 에 복사하시겠습니까?"},
         {"zh", u"你确定要复制 4 个项目到 Photos 吗？"},
         {"zh_TW", u"你確定要複製 4 個項目到 Photos 嗎？"},
     }},
    {"confirmDragAndDropMoveText", [](const AppLocalizations &l) { return l.confirmDragAndDropMoveText(4, "Photos"); },
     {
         {"de", u"Sind Sie sicher, dass Sie 4 Element(e) nach Photos verschieben möchten?"},
         {"en", u"Are you sure you want to move 4 item(s) to Photos?"},
         {"es", u"¿Estás seguro de que quieres mover 4 elemento(s) a Photos?"},
         {"fr", u"Êtes-vous sûr de vouloir déplacer 4 élément(s) vers Photos ?"},
         {"ja", u"4 件のアイテムを Photos に移動してもよろしいですか？"},
         {"ko", u"4 개의 항목을 Photos 로 이동하시겠습니까?"},
         {"zh", u"你确定要移动 4 个项目到 Photos 吗？"},
         {"zh_TW", u"你確定要移動 4 個項目到 Photos 嗎？"},
     }},
    {"sureToDelete", [](const AppLocalizations &l) { return l.sureToDelete("gdrive"); },
     {
         {"de", u"Möchten Sie gdrive wirklich löschen?"},
         {"en", u"Are you sure you want to delete gdrive?"},
         {"es", u"¿Estás seguro de que deseas eliminar gdrive?"},
         {"fr", u"Êtes-vous sûr de vouloir supprimer gdrive ?"},
         {"ja", u"gdriveを本当に削除しますか?"},
         {"ko", u"gdrive을(를) 정말로 삭제하시겠습니까?"},
         {"zh", u"你确定要删除 gdrive 吗?"},
         {"zh_TW", u"你確定要刪除 gdrive 嗎?"},
     }},
    {"confirmDeleteThisJob", [](const AppLocalizations &l) { return l.confirmDeleteThisJob("nightly"); },
     {
         {"de", u"Möchten Sie nightly wirklich löschen?"},
         {"en", u"Are you sure you want to delete nightly?"},
         {"es", u"¿Estás seguro de que deseas eliminar nightly?"},
         {"fr", u"Êtes-vous sûr de vouloir supprimer nightly ?"},
         {"ja", u"ジョブを削除してもよろしいですか？"},
         {"ko", u"nightly을(를) 정말로 삭제하시겠습니까?"},
         {"zh", u"确定要删除 nightly 吗?"},
         {"zh_TW", u"確定要刪除 nightly 嗎?"},
     }},
    {"deleteAllHistory", [](const AppLocalizations &l) { return l.deleteAllHistory("gdrive"); },
     {
         {"de", u"Möchten Sie wirklich den gesamten Verlauf von gdrive löschen?"},
         {"en", u"Are you sure you want to delete all history of gdrive?"},
         {"es", u"¿Está seguro de que desea eliminar todo el historial de gdrive?"},
         {"fr", u"Êtes-vous sûr de vouloir supprimer tout l'historique de gdrive ?"},
         {"ja", u"gdrive のすべての履歴を削除してもよろしいですか？"},
         {"ko", u"gdrive의 모든 기록을 삭제하시겠습니까?"},
         {"zh", u"您确定要删除 gdrive 的所有历史记录吗？"},
         {"zh_TW", u"您確定要刪除 gdrive 的所有歷史記錄嗎？"},
     }},
    {"historyOfJobName", [](const AppLocalizations &l) { return l.historyOfJobName("nightly"); },
     {
         {"de", u"Verlauf von nightly"},
         {"en", u"History of nightly"},
         {"es", u"Historial de nightly"},
         {"fr", u"Historique de nightly"},
         {"ja", u"nightlyの履歴"},
         {"ko", u"nightly의 이력"},
         {"zh", u"nightly的历史"},
         {"zh_TW", u"nightly的歷史"},
     }},
    {"jobStartedMessage", [](const AppLocalizations &l) { return l.jobStartedMessage("nightly"); },
     {
         {"de", u"Job nightly gestartet."},
         {"en", u"Job nightly started."},
         {"es", u"Trabajo nightly iniciado."},
         {"fr", u"Tâche nightly démarrée."},
         {"ja", u"ジョブ nightly が開始されました。"},
         {"ko", u"작업 nightly 시작됨."},
         {"zh", u"作业 nightly 已开始。"},
         {"zh_TW", u"作業 nightly 已開始。"},
     }},
    {"operationSuccess", [](const AppLocalizations &l) { return l.operationSuccess("Copy"); },
     {
         {"de", u"Copy Anfrage erfolgreich abgeschlossen."},
         {"en", u"Copy request completed successfully."},
         {"es", u"Copy solicitud completada con éxito."},
         {"fr", u"Copy demande terminée avec succès."},
         {"ja", u"Copy リクエストが正常に完了しました。"},
         {"ko", u"Copy 요청이 성공적으로 완료되었습니다."},
         {"zh", u"Copy 请求成功完成。"},
         {"zh_TW", u"Copy 請求成功完成。"},
     }},
    {"rcloneSelfUpdateFailed", [](const AppLocalizations &l) { return l.rcloneSelfUpdateFailed(-3); },
     {
         {"de", u"Rclone-Selbstaktualisierung fehlgeschlagen: -3"},
         {"en", u"Rclone selfupdate failed: -3"},
         {"es", u"Error en la autoactualización de rclone: -3"},
         {"fr", u"Échec de la mise à jour automatique de rclone : -3"},
         {"ja", u"Rclone の自己更新に失敗しました: -3"},
         {"ko", u"Rclone 자체 업데이트에 실패했습니다: -3"},
         {"zh", u"Rclone 自我更新失败: -3"},
         {"zh_TW", u"Rclone 自我更新失敗: -3"},
     }},
    {"deleteConnectionWithJobs", [](const AppLocalizations &l) { return l.deleteConnectionWithJobs("NAS", 3); },
     {
         {"de", u"Beim Löschen von NAS werden auch die gespeicherten Jobs gelöscht (3). Löschen?"},
         {"en", u"Deleting NAS also deletes its saved jobs (3). Delete it?"},
         {"es", u"Al eliminar NAS también se eliminan sus trabajos guardados (3). ¿Eliminarla?"},
         {"fr", u"Supprimer NAS supprime aussi ses tâches enregistrées (3). La supprimer ?"},
         {"ja", u"NAS を削除すると、保存済みのジョブ (3) も削除されます。削除しますか?"},
         {"ko", u"NAS을(를) 삭제하면 저장된 작업(3)도 함께 삭제됩니다. 삭제하시겠습니까?"},
         {"zh", u"删除 NAS 也会删除其已保存的作业（3）。要删除吗？"},
         {"zh_TW", u"刪除 NAS 也會刪除其已儲存的工作（3）。要刪除嗎？"},
     }},
    {"rcloneStartFailed", [](const AppLocalizations &l) { return l.rcloneStartFailed("Failed to open log file: no such file"); },
     {
         {"de", u"Rclone konnte nicht gestartet werden: Failed to open log file: no such file"},
         {"en", u"Rclone could not be started: Failed to open log file: no such file"},
         {"es", u"No se pudo iniciar rclone: Failed to open log file: no such file"},
         {"fr", u"Impossible de démarrer rclone : Failed to open log file: no such file"},
         {"ja", u"Rclone を起動できませんでした: Failed to open log file: no such file"},
         {"ko", u"Rclone을 시작할 수 없습니다: Failed to open log file: no such file"},
         {"zh", u"无法启动 Rclone：Failed to open log file: no such file"},
         {"zh_TW", u"無法啟動 Rclone：Failed to open log file: no such file"},
     }},
    {"rcloneStoppedGaveUp", [](const AppLocalizations &l) { return l.rcloneStoppedGaveUp("bind: address already in use"); },
     {
         {"de", u"Rclone wurde beendet und konnte nicht neu gestartet werden: bind: address already in use"},
         {"en", u"Rclone stopped and could not be started again: bind: address already in use"},
         {"es", u"Rclone se detuvo y no se pudo volver a iniciar: bind: address already in use"},
         {"fr", u"Rclone s’est arrêté et n’a pas pu être redémarré : bind: address already in use"},
         {"ja", u"Rclone が停止し、再起動できませんでした: bind: address already in use"},
         {"ko", u"Rclone이 중지되었고 다시 시작할 수 없습니다: bind: address already in use"},
         {"zh", u"Rclone 已停止，且无法重新启动：bind: address already in use"},
         {"zh_TW", u"Rclone 已停止，且無法重新啟動：bind: address already in use"},
     }},
    {"rcloneRestartedWithoutFlag", [](const AppLocalizations &l) { return l.rcloneRestartedWithoutFlag("--s3-directory-markers"); },
     {
         {"de", u"Rclone wurde ohne das ihm unbekannte Flag neu gestartet: --s3-directory-markers"},
         {"en", u"Rclone restarted without the flag it does not know: --s3-directory-markers"},
         {"es", u"Rclone se reinició sin la opción que no conoce: --s3-directory-markers"},
         {"fr", u"Rclone a redémarré sans l’option qu’il ne connaît pas : --s3-directory-markers"},
         {"ja", u"Rclone は認識できないフラグなしで再起動しました: --s3-directory-markers"},
         {"ko", u"Rclone이 알 수 없는 플래그 없이 다시 시작되었습니다: --s3-directory-markers"},
         {"zh", u"Rclone 已重新启动，但未使用它无法识别的标志：--s3-directory-markers"},
         {"zh_TW", u"Rclone 已重新啟動，但未使用它無法識別的旗標：--s3-directory-markers"},
     }},
    {"jobDatabaseUnreadable", [](const AppLocalizations &l) { return l.jobDatabaseUnreadable("/home/ann/Documents/tarnwick.db"); },
     {
         {"de", u"Die Job-Datenbank konnte nicht gelesen werden und blieb unverändert: /home/ann/Documents/tarnwick.db. Die Verbindung wurde gelöscht; ihre gespeicherten Jobs bleiben in dieser Datei."},
         {"en", u"The job database could not be read and was left as it is: /home/ann/Documents/tarnwick.db. The connection was deleted; its saved jobs stay in that file."},
         {"es", u"No se pudo leer la base de datos de trabajos y se dejó como estaba: /home/ann/Documents/tarnwick.db. La conexión se eliminó; sus trabajos guardados siguen en ese archivo."},
         {"fr", u"La base de données des tâches n’a pas pu être lue et a été laissée telle quelle : /home/ann/Documents/tarnwick.db. La connexion a été supprimée ; ses tâches enregistrées restent dans ce fichier."},
         {"ja", u"ジョブのデータベースを読み込めなかったため、そのままにしました: /home/ann/Documents/tarnwick.db。接続は削除されました。保存済みのジョブはそのファイルに残っています。"},
         {"ko", u"작업 데이터베이스를 읽을 수 없어 그대로 두었습니다: /home/ann/Documents/tarnwick.db. 연결은 삭제되었으며 저장된 작업은 그 파일에 남아 있습니다."},
         {"zh", u"无法读取作业数据库，已保持原样：/home/ann/Documents/tarnwick.db。连接已删除；其已保存的作业仍保留在该文件中。"},
         {"zh_TW", u"無法讀取工作資料庫，已保持原樣：/home/ann/Documents/tarnwick.db。連線已刪除；其已儲存的工作仍保留在該檔案中。"},
     }},
};
