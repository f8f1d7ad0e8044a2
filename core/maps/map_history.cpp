#include "maps/map_history.h"

#include <algorithm>

namespace zelt {
namespace {

// Runs closer than this are kept as one: a run's bookkeeping costs as much as a few bytes,
// and the bytes of one changed double often differ only in part.
constexpr std::size_t kJoinGap = 8;

struct PartSpan {
  unsigned part;
  std::size_t begin;
  std::size_t end;
};
constexpr PartSpan kPartSpans[] = {
    {kMapPartFileInfo, 0, kMapHeaderSize},
    {kMapPartCurves, kCurveArrayOffset, kParamImageOffset},
    {kMapPartParams, kParamImageOffset, kMapImageSize},
};

}  // namespace

MapChange MapChange::between(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                             unsigned parts) {
  MapChange change;
  if (before.size() != kMapImageSize || after.size() != kMapImageSize) {
    return change;
  }
  for (const PartSpan& span : kPartSpans) {
    if ((parts & span.part) == 0) continue;
    if (span.part == kMapPartParams) {
      // The parameter image changes outside the history too (the parameters window packs into
      // it): a step keeps it whole, so that undo gives back the earlier image and never a mix
      // of two.
      if (!std::equal(before.begin() + static_cast<std::ptrdiff_t>(span.begin),
                      before.begin() + static_cast<std::ptrdiff_t>(span.end),
                      after.begin() + static_cast<std::ptrdiff_t>(span.begin))) {
        change.m_runs.push_back(
            {static_cast<std::uint32_t>(span.begin), static_cast<std::uint32_t>(span.end - span.begin)});
        change.m_bytes.insert(change.m_bytes.end(), before.begin() + static_cast<std::ptrdiff_t>(span.begin),
                              before.begin() + static_cast<std::ptrdiff_t>(span.end));
        change.m_parts |= span.part;
      }
      continue;
    }
    std::size_t i = span.begin;
    while (i < span.end) {
      if (before[i] == after[i]) {
        ++i;
        continue;
      }
      // A run: from here to the last differing byte not followed by a longer equal stretch.
      std::size_t end = i + 1;
      std::size_t probe = end;
      while (probe < span.end && probe - end <= kJoinGap) {
        if (before[probe] != after[probe]) end = probe + 1;
        ++probe;
      }
      change.m_runs.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end - i)});
      change.m_bytes.insert(change.m_bytes.end(), before.begin() + static_cast<std::ptrdiff_t>(i),
                            before.begin() + static_cast<std::ptrdiff_t>(end));
      change.m_parts |= span.part;
      i = end;
    }
  }
  change.m_runs.shrink_to_fit();
  change.m_bytes.shrink_to_fit();
  return change;
}

std::size_t MapChange::memoryBytes() const {
  return sizeof(MapChange) + m_runs.capacity() * sizeof(Run) + m_bytes.capacity();
}

bool MapChange::swapWith(std::span<std::uint8_t> image) {
  if (image.size() != kMapImageSize) {
    return false;
  }
  std::size_t at = 0;
  for (const Run& run : m_runs) {
    std::swap_ranges(m_bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     m_bytes.begin() + static_cast<std::ptrdiff_t>(at + run.length),
                     image.begin() + static_cast<std::ptrdiff_t>(run.offset));
    at += run.length;
  }
  return true;
}

MapHistoryRecorder::MapHistoryRecorder(MapImage& map) : m_map(map), m_last(map.image()) {}

MapChange MapHistoryRecorder::record(unsigned parts) {
  Bytes now = m_map.image();
  MapChange change = MapChange::between(m_last, now, parts);
  m_last = std::move(now);
  return change;
}

void MapHistoryRecorder::rebase() {
  m_last = m_map.image();
}

bool MapHistoryRecorder::apply(MapChange& change) {
  Bytes image = m_map.image();
  if (!change.swapWith(image) || !m_map.setFromImage(image)) {
    return false;
  }
  m_last = std::move(image);
  return true;
}

}  // namespace zelt
