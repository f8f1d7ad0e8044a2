#pragma once

#include <cstdint>
#include <string>

#include "monitor/telemetry_record.h"

namespace zelt {

// The CSV form of a log: one header line naming the columns, then one line per record. The
// command-line tool and the live window's export write the same columns.
[[nodiscard]] std::string logCsvHeader();
// One record as a CSV line, without the line end.
[[nodiscard]] std::string logCsvRow(std::int64_t index, const TelemetryRecord& record);
// The shortest text that reads back as the same double; "null" for NaN and infinities.
[[nodiscard]] std::string csvNumber(double value);
// A record's single-precision value as the shortest plain decimal that reads back as the same
// float (14.1f gives "14.1", not the "14.100000381469727" of its widened double); "null" for NaN
// and infinities.
[[nodiscard]] std::string csvFloat(float value);
// The record's OLE timestamp as local "YYYY-MM-DDTHH:MM:SS.mmm".
[[nodiscard]] std::string csvTime(double oleDate);

}  // namespace zelt
