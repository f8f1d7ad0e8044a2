#pragma once

#include <cstdint>
#include <initializer_list>

// Plain value types of the analog gauge: colours, points and the control's enumerations.
namespace zelt {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PointD {
  double x = 0;
  double y = 0;
  bool operator==(const PointD&) const = default;
};

struct RectD {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool operator==(const RectD&) const = default;
};

// The VCL colours the dials use (Parts 5.2 and 7.1). The system colours take Windows' standard
// scheme; a widget may map them to its palette instead.
namespace vcl {
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kMaroon{128, 0, 0};
inline constexpr Rgb kGreen{0, 128, 0};
inline constexpr Rgb kOlive{128, 128, 0};
inline constexpr Rgb kNavy{0, 0, 128};
inline constexpr Rgb kPurple{128, 0, 128};
inline constexpr Rgb kTeal{0, 128, 128};
inline constexpr Rgb kGray{128, 128, 128};
inline constexpr Rgb kSilver{192, 192, 192};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kLime{0, 255, 0};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kFuchsia{255, 0, 255};
inline constexpr Rgb kAqua{0, 255, 255};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kMoneyGreen{192, 220, 192};
inline constexpr Rgb kSkyBlue{166, 202, 240};
inline constexpr Rgb kCream{255, 251, 240};
inline constexpr Rgb kMedGray{160, 160, 164};
inline constexpr Rgb kBtnFace{240, 240, 240};
inline constexpr Rgb kBtnShadow{160, 160, 160};
inline constexpr Rgb kBtnHighlight{255, 255, 255};
inline constexpr Rgb kBtnText{0, 0, 0};
}  // namespace vcl

// The over-range face (red 255, green 0, blue 255).
inline constexpr Rgb kOverRangeFace{255, 0, 255};

enum class TStyle { LeftStyle, RightStyle, CenterStyle };

enum class TFaceOption {
  ShowMargin,
  ShowCircles,
  ShowMainTicks,
  ShowSubTicks,
  ShowIndicatorMin,
  ShowIndicatorMid,
  ShowIndicatorMax,
  ShowValues,
  ShowCenter,
  ShowFrame,
  Show3D,
  ShowCaption,
};

// A set of `TFaceOption`.
class TFaceOptions {
 public:
  constexpr TFaceOptions() = default;
  constexpr TFaceOptions(std::initializer_list<TFaceOption> options) {
    for (const auto option : options) m_bits |= bit(option);
  }
  [[nodiscard]] constexpr bool contains(TFaceOption option) const { return (m_bits & bit(option)) != 0; }
  constexpr TFaceOptions& insert(TFaceOption option) {
    m_bits |= bit(option);
    return *this;
  }
  constexpr TFaceOptions& erase(TFaceOption option) {
    m_bits &= static_cast<std::uint16_t>(~bit(option));
    return *this;
  }
  [[nodiscard]] constexpr std::uint16_t bits() const { return m_bits; }
  constexpr bool operator==(const TFaceOptions&) const = default;

 private:
  static constexpr std::uint16_t bit(TFaceOption option) {
    return static_cast<std::uint16_t>(1U << static_cast<unsigned>(option));
  }
  std::uint16_t m_bits = 0;
};

// A control created without settings: margin, main ticks, sub-ticks, maximum zone, values, centre,
// frame, 3D and caption.
inline constexpr TFaceOptions kDefaultFaceOptions = {
    TFaceOption::ShowMargin,       TFaceOption::ShowMainTicks, TFaceOption::ShowSubTicks,
    TFaceOption::ShowIndicatorMax, TFaceOption::ShowValues,    TFaceOption::ShowCenter,
    TFaceOption::ShowFrame,        TFaceOption::Show3D,        TFaceOption::ShowCaption,
};

enum class TAntialiased { aaNone, aaBiline, aaTriline, aaQuadral };

// The drawing factor k: 1, 2, 3 or 4.
[[nodiscard]] constexpr int drawingFactor(TAntialiased mode) {
  return static_cast<int>(mode) + 1;
}

}  // namespace zelt
