/*
 * Parameter and calibration-table transfers run as chains driven by replies. Each handler stores
 * what the reply carried and sends the next request, so only one request is ever waiting for an
 * answer. A table read goes through the 64-byte pages and then short tables 1 to 4, and at the end
 * fills either the calibration set or the backup; a table write sends the same pieces in the same
 * order from built images. m_latch carries a parameter read on into a table read, and m_readTarget
 * chooses between the live data and the backup copies.
 */
#include <algorithm>

#include "link/controller_link.h"
#include "util/atomic_file.h"

namespace zelt {
namespace {

constexpr int kPageCount = 32;
constexpr std::size_t kPageSize = 64;

}  // namespace

void ControllerLink::setProgress(int position) {
  m_progress = position;
  notify([&](LinkObserver& o) { o.onTransferProgress(position, kTransferProgressMax); });
}

// A transfer the user starts takes over the expected reply, so it ends any read chain that
// was running: a parameter read from a menu or button reads the parameters only.
void ControllerLink::ReadParams(ReadTarget target) {
  m_latch = false;
  m_readTarget = target;
  sendCommand({static_cast<std::uint8_t>(Cmd::ParamsRead)}, {}, static_cast<int>(Reply::ParamsRead));
}

void ControllerLink::handleParams(std::span<const std::uint8_t> data) {
  // A reply longer than the image is cut to the image size. If the reply is shorter, the backup
  // gets zeros after it, while m_params keeps its old bytes past the end of the reply.
  const std::size_t take = std::min(data.size(), m_params.size());
  if (m_readTarget == ReadTarget::Backup) {
    m_backupParams.fill(0);
    std::copy_n(data.begin(), take, m_backupParams.begin());
    m_backupPart = BackupPart::Params;
    // While the latch is set, the expected reply is left for the page request sent by
    // startTableRead.
    if (!m_latch) {
      m_expected = static_cast<int>(Reply::Telemetry);
    }
    notify([](LinkObserver& o) { o.onBackupReceived(); });
    if (m_latch) {
      startTableRead();  // the read after connecting goes on with the curves, into the backup too
    }
    return;
  }
  std::copy_n(data.begin(), take, m_params.begin());
  if (!m_latch) {
    // The read ends here: the windows told next see it ended (and may start a write).
    m_expected = static_cast<int>(Reply::Telemetry);
  }
  notify([](LinkObserver& o) { o.onParametersReceived(); });
  if (m_latch) {
    startTableRead();
  }
}

void ControllerLink::WriteParams() {
  m_latch = false;
  m_expected = static_cast<int>(Reply::ParamsWrite);
  notify([](LinkObserver& o) { o.onPackParameters(); });
  // The copy is taken after onPackParameters, so the image that is sent and written to "parw"
  // holds what the windows packed.
  const ParamImage image = m_params;
  sendCommand({static_cast<std::uint8_t>(Cmd::ParamsWrite)}, image, static_cast<int>(Reply::ParamsWrite));
  if (!m_dataFolder.empty()) {
    const auto result = writeFileAtomically(m_dataFolder / "parw", image);
    if (!result.ok) {
      notify([&](LinkObserver& o) { o.onMessage(result.error); });
    }
  }
}

void ControllerLink::sendPageRead(int page) {
  // Page address: page/8, then (page%8)*2. For page 13 this gives bytes 1 and 10; handlePageRead
  // turns them back into 1*8 + 10/2 = 13.
  sendCommand({static_cast<std::uint8_t>(Cmd::PageRead), static_cast<std::uint8_t>(page / 8),
               static_cast<std::uint8_t>((page % 8) * 2)},
              {}, static_cast<int>(Reply::PageRead));
}

void ControllerLink::ReadTable(ReadTarget target) {
  m_latch = false;
  m_readTarget = target;
  startTableRead();
}

void ControllerLink::startTableRead() {
  m_pages.fill(0);
  for (auto& t : m_shortTables) {
    t.fill(0);
  }
  m_pageCounter = 0;
  // Short tables are numbered from 1. The counter is also used as index+1 into m_shortTables.
  m_shortCounter = 1;
  setProgress(0);
  sendPageRead(0);
}

void ControllerLink::handlePageRead(std::span<const std::uint8_t> data) {
  if (data.size() < 2) {
    return;  // no page address: not a page reply we can place
  }
  // After page 31's reply the counter is 32 and one more page request goes out. Its reply falls
  // into the else branch, which stores nothing and requests short table 1.
  if (m_pageCounter < kPageCount) {
    const int page = data[0] * 8 + data[1] / 2;
    if (page < kPageCount) {
      const auto bytes = data.subspan(2);
      std::copy_n(bytes.begin(), std::min(bytes.size(), kPageSize),
                  m_pages.begin() + static_cast<std::ptrdiff_t>(page * kPageSize));
    }
    // The next request follows the page named in the reply, not the page that was asked for. A
    // named page of 32 or more is not stored.
    m_pageCounter = page + 1;
    sendPageRead(m_pageCounter);
    setProgress(m_pageCounter);
  } else {
    sendCommand({static_cast<std::uint8_t>(Cmd::ShortTableRead), static_cast<std::uint8_t>(m_shortCounter)},
                {}, static_cast<int>(Reply::ShortTableRead));
    setProgress(m_progress + 1);
  }
}

void ControllerLink::handleShortTableRead(std::span<const std::uint8_t> data) {
  if (data.empty()) {
    return;  // no table number
  }
  // The reply is stored under the counter's table, while the next number comes from data[0]. After
  // table 4 the counter reaches 5 and table 5 is requested; its reply ends the read without being
  // stored.
  if (m_shortCounter < 5) {
    const auto bytes = data.subspan(1);
    auto& table = m_shortTables[static_cast<std::size_t>(m_shortCounter - 1)];
    std::copy_n(bytes.begin(), std::min(bytes.size(), table.size()), table.begin());
    m_shortCounter = data[0] + 1;
    sendCommand({static_cast<std::uint8_t>(Cmd::ShortTableRead), static_cast<std::uint8_t>(m_shortCounter)},
                {}, static_cast<int>(Reply::ShortTableRead));
    setProgress(m_progress + 1);
  } else {
    finishTableRead();
  }
}

void ControllerLink::finishTableRead() {
  MainTableImage image{};
  std::copy(m_pages.begin(), m_pages.end(), image.begin());
  const bool backup = m_readTarget == ReadTarget::Backup;
  // The backup is reset first so that no curve from an earlier set survives; m_calibration is
  // updated in place.
  CalibrationSet& into = backup ? m_backupCurves : m_calibration;
  if (backup) {
    into = CalibrationSet{};
  }
  into.applyMainTableImage(image);
  into.applyShortTables(m_shortTables);
  if (!backup) {
    notify([](LinkObserver& o) { o.onTablesReceived(); });
  }
  m_expected = static_cast<int>(Reply::Telemetry);
  setProgress(0);
  // Ends any chain started at connection, so a later parameter read does not go on to the curves.
  m_latch = false;
  if (backup) {
    m_backupPart = BackupPart::Curves;
    notify([](LinkObserver& o) { o.onBackupReceived(); });
  }
}

void ControllerLink::sendPageWrite(int page) {
  const auto bytes =
      std::span<const std::uint8_t>(m_pages).subspan(static_cast<std::size_t>(page) * kPageSize, kPageSize);
  sendCommand({static_cast<std::uint8_t>(Cmd::PageWrite), static_cast<std::uint8_t>(page / 8),
               static_cast<std::uint8_t>((page % 8) * 2)},
              bytes, static_cast<int>(Reply::PageWrite));
}

void ControllerLink::sendShortTableWrite(int table) {
  const auto& bytes = m_shortTables[static_cast<std::size_t>(table - 1)];
  sendCommand({static_cast<std::uint8_t>(Cmd::ShortTableWrite), static_cast<std::uint8_t>(table)},
              std::span<const std::uint8_t>(bytes).first(shortTableWriteLength(table)),
              static_cast<int>(Reply::ShortTableWrite));
}

void ControllerLink::WriteTable() {
  m_latch = false;
  const MainTableImage image = m_calibration.buildMainTableImage();
  std::copy(image.begin(), image.end(), m_pages.begin());
  for (int t = 1; t <= kShortTableCount; ++t) {
    m_shortTables[static_cast<std::size_t>(t - 1)] = m_calibration.buildShortTable(t);
  }
  m_pageCounter = 0;
  m_shortCounter = 1;
  setProgress(0);
  sendPageWrite(0);
  // The counter holds the next page to send. The acknowledgement of page 31 finds it at 32 and
  // moves on to short table 1, so exactly 32 pages are written.
  m_pageCounter = 1;
}

void ControllerLink::handlePageWrite() {
  if (m_pageCounter < kPageCount) {
    sendPageWrite(m_pageCounter);
    setProgress(m_pageCounter);
    ++m_pageCounter;
  } else {
    sendShortTableWrite(1);
    setProgress(m_progress + 1);
    // The acknowledgements of tables 1 to 3 send tables 2 to 4; the acknowledgement of table 4
    // finds the counter at 5 and ends the write.
    m_shortCounter = 2;
  }
}

void ControllerLink::handleShortTableWrite() {
  if (m_shortCounter < 5) {
    sendShortTableWrite(m_shortCounter);
    setProgress(m_progress + 1);
    ++m_shortCounter;
  } else {
    m_expected = static_cast<int>(Reply::Telemetry);
    setProgress(0);
    notify([](LinkObserver& o) { o.onTablesWritten(); });
  }
}

}  // namespace zelt
