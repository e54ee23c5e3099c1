/*
 * Decides from paths, remotes and flags whether a drop is allowed, where it lands, whether it
 * copies and how the folder is named. The acceptance check compares paths as plain text, so both
 * sides must write them alike.
 */
#include "model/drop_rule.h"

namespace dropRule
{

QString folderPartOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    const QString part = path.left(slash);
    // "//a.txt" is cut to "/" and counts as lying in the root, as "/a.txt" and "a.txt" do.
    return part == QLatin1String("/") ? QString() : part;
}

bool checkDropAcceptance(const FileItemList &payload, const FileItem &target)
{
    if (!target.IsDir)
        return false;
    if (target.Name == QLatin1String("..") || target.Name == QLatin1String("."))
        return false;
    if (payload.isEmpty() || !payload.first())
        return false;
    // Only the first item's remote is looked at, so a payload has to come from a single remote.
    if (payload.first()->Remote != target.Remote)
        return true;
    // An item "x.txt" has the parent "", a prefix of every path: the target "docs" passes because
    // its parent is "" too, while "docs/old" is refused.
    const QString targetParent = folderPartOf(target.Path);
    for (const FileItemPtr &item : payload) {
        if (!item)
            continue;
        const QString itemParent = folderPartOf(item->Path);
        if (item->Path == target.Path)
            return false;
        if (itemParent == target.Path)
            return false;
        // A character prefix, not whole segments: "a/bc" is refused for "a/b/x" as well.
        if (itemParent != targetParent && target.Path.startsWith(itemParent))
            return false;
    }
    return true;
}

bool isCopy(const QString &draggedRemote, const QString &targetRemote, bool ctrlHeld)
{
    const bool sameRemote = draggedRemote == targetRemote;
    return sameRemote ? ctrlHeld : !ctrlHeld;
}

FileItemPtr targetFolderOf(const FileItemPtr &target)
{
    if (!target)
        return nullptr;
    return target->IsDir ? target : target->Parent;
}

QString confirmationFolderName(const FileItem &folder)
{
    if (!folder.Parent)
        return folder.Remote.value_or(QString());
    return folder.DisplayName.value_or(folder.Name);
}

QString feedbackLabel(const FileItem &folder)
{
    // Name steps in only for an unset DisplayName; one that is set but empty leads on to Remote.
    const QString label = folder.DisplayName.value_or(folder.Name);
    if (!label.isEmpty())
        return label;
    return folder.Remote.value_or(folder.Name);
}

} // namespace dropRule
