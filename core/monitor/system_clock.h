#pragma once

#include "monitor/clock.h"

namespace zelt {

// The PC's local time zone clock.
class SystemClock final : public Clock {
 public:
  [[nodiscard]] LocalDateTime now() const override;
};

}  // namespace zelt
