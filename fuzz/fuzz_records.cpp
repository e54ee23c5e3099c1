// Engine statistics and job records: any bytes must decode to a record or to an error,
// never to a crash.
#include "fuzz_input.h"
#include "model/disk_usage.h"
#include "model/job_status.h"
#include "model/stats_item.h"
#include "model/transferred_item.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<Json> input = parseFuzzInput(data, size);
    if (!input)
        return 0;
    const Json &value = *input;
    if (auto stats = StatsItem::fromJson(value)) {
        (void)stats->toString();
        (void)stats->toJson().dump();
    }
    if (auto status = JobStatus::fromJson(value))
        (void)status->toString();
    if (auto usage = DiskUsage::fromJson(value))
        (void)usage->toString();
    if (value.is_object()) {
        if (auto it = value.find("transferred"); it != value.end() && it->is_array())
            for (const auto &element : *it)
                if (auto item = TransferredItem::fromJson(element))
                    (void)item->getTransferTime();
    }
    return 0;
}
