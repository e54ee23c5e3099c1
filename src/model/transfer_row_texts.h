#pragma once

#include <QString>

#include <optional>

// The texts that the job rows and file rows of the transfer monitor share: where a row's
// source and destination are, its speed and clock times. Pure functions of their arguments.
namespace transferRowTexts
{

// What the source cell shows. `source` is the job's source as the registry joins it; a
// file row of an upload shows the file's own name, any other file row its name relative to
// the job's source folder.
QString srcRemotePath(const QString &typeName, const QString &source, bool isChild, const QString &fileName);
// What the destination cell shows: for downloads and renames the parent folder (job row)
// or the last segment (file row) of the destination; for other jobs the destination on the
// job row and "(Delete)", "(New)" or the name relative to the destination on file rows.
QString dstRemotePath(const QString &typeName, const QString &destination, bool isChild, const QString &fileName);

// "1.50 MB/s", "1024.00 kB/s", "0.00 B/s": two decimals, "." as separator, in steps of 1024.
QString displaySpeed(double bytesPerSecond);

// Whole hours (not wrapped), minutes and seconds, each at least two digits: "01:02:05".
QString clockText(qint64 seconds);

// The seconds left to move `total - done` bytes at `speed`; 0 without a speed or when more
// is done than there was to do; none when the count does not fit 64 bits (a stalled job).
std::optional<qint64> remainingSeconds(qint64 done, qint64 total, double speed);
// clockText of remainingSeconds, "--:--:--" for a time past counting.
QString remainingTimeText(qint64 done, qint64 total, double speed);

// The last "/"- or "\"-separated segment.
QString lastSegment(const QString &path);
// `text` without one leading ":" (how a group with an empty remote name writes its side).
QString withoutLeadingColon(const QString &text);

} // namespace transferRowTexts
