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
    {"couldNotOpenAddress", [](const AppLocalizations &l) { return l.couldNotOpenAddress("mailto:a@b"); },
     {
         {"de", u"mailto:a@b konnte nicht geöffnet werden: Es ließ sich weder ein Webbrowser noch ein E-Mail-Programm starten."},
         {"en", u"Could not open mailto:a@b: no web browser or mail program could be started."},
         {"es", u"No se pudo abrir mailto:a@b: no se pudo iniciar ningún navegador web ni programa de correo."},
         {"fr", u"Impossible d’ouvrir mailto:a@b : aucun navigateur web ni logiciel de messagerie n’a pu être lancé."},
         {"ja", u"mailto:a@b を開けませんでした: Web ブラウザーもメールソフトも起動できませんでした。"},
         {"ko", u"mailto:a@b을(를) 열 수 없습니다: 웹 브라우저나 메일 프로그램을 시작할 수 없습니다."},
         {"zh", u"无法打开 mailto:a@b：无法启动网页浏览器或邮件程序。"},
         {"zh_TW", u"無法開啟 mailto:a@b：無法啟動網頁瀏覽器或郵件程式。"},
     }},
    {"updateCheckFailed", [](const AppLocalizations &l) { return l.updateCheckFailed("x"); },
     {
         {"de", u"Updates konnten nicht geprüft werden: x"},
         {"en", u"Could not check for updates: x"},
         {"es", u"No se pudieron buscar actualizaciones: x"},
         {"fr", u"Impossible de rechercher des mises à jour : x"},
         {"ja", u"アップデートを確認できませんでした: x"},
         {"ko", u"업데이트를 확인할 수 없습니다: x"},
         {"zh", u"无法检查更新：x"},
         {"zh_TW", u"無法檢查更新：x"},
     }},
    {"updateAvailable", [](const AppLocalizations &l) { return l.updateAvailable("2.0"); },
     {
         {"de", u"Tarnwick 2.0 ist verfügbar."},
         {"en", u"Tarnwick 2.0 is available."},
         {"es", u"Tarnwick 2.0 está disponible."},
         {"fr", u"Tarnwick 2.0 est disponible."},
         {"ja", u"Tarnwick 2.0 が利用可能です。"},
         {"ko", u"Tarnwick 2.0을(를) 사용할 수 있습니다."},
         {"zh", u"Tarnwick 2.0 已可用。"},
         {"zh_TW", u"Tarnwick 2.0 已可使用。"},
     }},
    {"viewNotBuiltYet", [](const AppLocalizations &l) { return l.viewNotBuiltYet("Sync"); },
     {
         {"de", u"Sync ist noch nicht fertiggestellt."},
         {"en", u"Sync is not built yet."},
         {"es", u"Sync aún no está disponible."},
         {"fr", u"Sync n’est pas encore disponible."},
         {"ja", u"Sync はまだ実装されていません。"},
         {"ko", u"Sync은(는) 아직 구현되지 않았습니다."},
         {"zh", u"Sync 尚未实现。"},
         {"zh_TW", u"Sync 尚未實作。"},
     }},
};
