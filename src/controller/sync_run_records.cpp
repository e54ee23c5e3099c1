/*
 * Stores each sync run under way as compact JSON text in the preference store, under a key made
 * from its history row's id. Writers call sync() after a change and readers before a lookup, so
 * that processes sharing the file see one another's entries. SyncRunRecord does the conversion
 * both ways, and text it cannot accept is treated as no record.
 */
#include "controller/sync_run_records.h"

#include "model/preference_keys.h"
#include "model/preferences.h"

#include <QJsonDocument>
#include <QJsonObject>

QString SyncRunRecord::toText() const
{
    QJsonObject o;
    o.insert(QStringLiteral("historyId"), historyId);
    o.insert(QStringLiteral("jobId"), jobId);
    o.insert(QStringLiteral("engineJobId"), engineJobId);
    o.insert(QStringLiteral("engineAddress"), engine.address);
    o.insert(QStringLiteral("enginePid"), engine.pid);
    o.insert(QStringLiteral("database"), database);
    // Left out while the run has no closed row; fromText() takes the missing key as an unset
    // closedRow.
    if (closedRow)
        o.insert(QStringLiteral("closedRow"), QJsonObject::fromVariantMap(closedRow->toRow()));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<SyncRunRecord> SyncRunRecord::fromText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // These two ids are required, as a record without them cannot link a row to an engine job. The
    // remaining fields fall back to defaults: jobId to -1, the pid to 0, the strings to empty.
    if (!o.value(QStringLiteral("historyId")).isDouble() || !o.value(QStringLiteral("engineJobId")).isDouble())
        return std::nullopt;
    SyncRunRecord record;
    record.historyId = o.value(QStringLiteral("historyId")).toInteger();
    record.jobId = o.value(QStringLiteral("jobId")).toInteger(-1);
    record.engineJobId = o.value(QStringLiteral("engineJobId")).toInteger();
    record.engine.address = o.value(QStringLiteral("engineAddress")).toString();
    record.engine.pid = o.value(QStringLiteral("enginePid")).toInteger();
    record.database = o.value(QStringLiteral("database")).toString();
    const QJsonValue closed = o.value(QStringLiteral("closedRow"));
    if (closed.isObject())
        record.closedRow = History::fromRow(closed.toObject().toVariantMap());
    return record;
}

SyncRunRecords::SyncRunRecords(std::function<QSettings &()> store)
    : m_store(std::move(store))
{
}

QString SyncRunRecords::keyOf(qint64 historyId) const
{
    // The slash makes the prefix a QSettings group with the row id as child key, which all()
    // relies on; row 42 ends in "/42".
    return PreferenceKeys::syncRunsUnderWay + QLatin1Char('/') + QString::number(historyId);
}

void SyncRunRecords::add(const SyncRunRecord &record)
{
    QSettings &store = m_store();
    store.setValue(keyOf(record.historyId), record.toText());
    store.sync();
}

void SyncRunRecords::setClosedRow(qint64 historyId, const History &row)
{
    // Reads the stored record and writes it back whole, so the engine and database fields survive.
    // A record already removed is not created again.
    std::optional<SyncRunRecord> record = find(historyId);
    if (!record)
        return;
    record->closedRow = row;
    add(*record);
}

void SyncRunRecords::remove(qint64 historyId)
{
    QSettings &store = m_store();
    store.remove(keyOf(historyId));
    store.sync();
}

std::optional<SyncRunRecord> SyncRunRecords::find(qint64 historyId) const
{
    QSettings &store = m_store();
    store.sync();
    // A missing key gives an empty string, which is not a JSON object and so ends as nullopt.
    return SyncRunRecord::fromText(store.value(keyOf(historyId)).toString());
}

QList<SyncRunRecord> SyncRunRecords::all() const
{
    QSettings &store = m_store();
    store.sync();
    // From here to endGroup() keys are relative to the group. The settings object is shared, so
    // leaving the group open would shift the keys of later users.
    store.beginGroup(PreferenceKeys::syncRunsUnderWay);
    const QStringList keys = store.childKeys();
    QList<SyncRunRecord> out;
    // Entries that do not parse are skipped and stay in the store.
    for (const QString &key : keys)
        if (const std::optional<SyncRunRecord> record = SyncRunRecord::fromText(store.value(key).toString()))
            out.append(*record);
    store.endGroup();
    return out;
}

std::shared_ptr<SyncRunRecords> SyncRunRecords::ofProcess()
{
    static const std::shared_ptr<SyncRunRecords> records
        = std::make_shared<SyncRunRecords>([]() -> QSettings & { return preferences(); });
    return records;
}
