/*
 * Lets a command add the monitor options to its parser, then run the monitor.
 */
#pragma once

#include <QCommandLineParser>

namespace zelt::cli {

class LinkSession;

void addMonitorOptions(QCommandLineParser& parser);
int runMonitor(LinkSession& session, const QCommandLineParser& parser);

}  // namespace zelt::cli
