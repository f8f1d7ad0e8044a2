#include "monitor/live_readout.h"

#include <algorithm>
#include <cmath>

namespace zelt {
namespace {

// trunc() that stays finite: a damaged log can put any single into the history.
double whole(double v) {
  if (std::isnan(v)) return 0;
  return std::trunc(std::clamp(v, -1e15, 1e15));
}

}  // namespace

std::optional<std::size_t> readoutPoint(double axisValue, std::size_t pointCount) {
  if (std::isnan(axisValue) || axisValue <= 0 || !(axisValue < static_cast<double>(pointCount))) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(axisValue);
}

ReadoutNumbers readoutNumbers(const ReadoutSeries& s) {
  ReadoutNumbers n;
  n.uoz = {s.uoz, 2};
  n.usk = {whole(s.usk), 0};
  n.rpm = {whole(s.rpm) * 10, 0};
  n.ras = {s.ras, 1};
  n.dd = {whole(s.dd), 1};
  n.plr = {whole(s.plr), 0};
  n.tmp = {s.tmp, 1};
  n.crd = {whole(s.crd), 0};
  n.nap = {s.nap, 1};
  n.debug = {whole(s.debug), 0};
  return n;
}

}  // namespace zelt
