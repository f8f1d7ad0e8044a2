#pragma once

#include <QStringList>
#include <string>

namespace zelt::cli {

// True when the command line asks for help: "--help" or "-h" anywhere after the program name.
[[nodiscard]] bool helpAsked(const QStringList& args);

// The usage text for the command the arguments name: one command's ("map diff"), a group's
// ("map") or the whole program's.
[[nodiscard]] std::string usageFor(const QStringList& args);

// The usage of one command, "usage: zelt-cli ..." lines; the text of `usageFor({group, command})`.
[[nodiscard]] std::string commandUsage(const char* group, const char* command);

}  // namespace zelt::cli
