#pragma once

#include <QString>

#include <cstdint>

// A byte count as short text in steps of 1024 ("1023 B", "2 KB", "1.5 MB", "20.0 GB"), in the
// process's default number-format locale. Bytes and kilobytes are whole numbers; megabytes and
// above carry one decimal.
namespace FileSizeFormatter {
// Negative sizes (and NaN or infinity) come back as the bare number. Sizes from 1024 TB up stay
// in terabytes, and a fraction of a byte is shown in bytes: the unit list ends at "TB" and
// starts at "B".
QString readableFileSize(double size);
QString readableFileSize(std::int64_t size);
} // namespace FileSizeFormatter
