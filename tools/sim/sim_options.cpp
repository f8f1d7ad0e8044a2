/*
 * Turns the simulator's command line into a SimOptions value and supplies the help text for the
 * same flags. parseSimOptions walks argv once, left to right. Each recognised flag either sets a
 * switch or consumes the next argument through the value and number helpers, which check it and
 * write a message into error on failure. A flag given twice keeps its last value. The first bad
 * argument stops parsing with false, and fields set by earlier flags stay written.
 */
#include "sim_options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace zelt::sim {
namespace {

// Succeeds only when from_chars consumes the whole text, so "9600x" or " 9600" fails rather than
// yielding 9600, and an empty view fails. out can still be written when digits are followed by
// junk, so callers must check the result before using out.
bool toDouble(std::string_view text, double& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

// Applies the same whole-text rule to an unsigned integer in the given base. from_chars takes no
// sign or 0x prefix here, so "0x12" stops at the x and fails.
bool toUnsigned(std::string_view text, unsigned long& out, int base) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

// Returns a string literal, so the pointer stays valid for the whole run and needs no freeing. It
// lists the same flags that parseSimOptions matches.
const char* simUsage() {
  return "Использование: zelt-sim [параметры]\n"
         "Имитатор блока Zelt Tirel на псевдотерминале. Первая строка вывода — порт для\n"
         "подключения, вторая («gps PATH») — порт приёмника GPS.\n"
         "\n"
         "Блок:\n"
         "  --baud N             скорость линии, по ней идёт вывод (по умолчанию 9600)\n"
         "  --full-speed         выводить без удержания скорости линии\n"
         "  --latency-ms N       отдавать вывод пачками через N мс, как переходник USB\n"
         "                       (по умолчанию 0: по нескольку байт)\n"
         "  --firmware-version T версия прошивки (по умолчанию 1.7.1.25)\n"
         "  --spare HEX          два запасных байта идентификации (по умолчанию 0000)\n"
         "  --chip-id HEX        идентификатор микросхемы (по умолчанию 46543210, редакция 4)\n"
         "  --telemetry-hz F     кадров телеметрии в секунду (по умолчанию по скорости линии)\n"
         "  --map FILE.zfd       калибровки и параметры из FILE (вместо заводской карты),\n"
         "                       сохраняются туда при записи\n"
         "  --link PATH          сделать PATH символической ссылкой на порт; имитатор, запущенный\n"
         "                       позже с тем же PATH, забирает её (как сброшенный переходник)\n"
         "  --gps-link PATH      то же для порта GPS\n"
         "  --no-gps             без порта GPS\n"
         "  --seed N             начальное число модели двигателя и сбоев (по умолчанию 1)\n"
         "  --true-runs FILE     писать в FILE (- — в стандартный поток ошибок) каждый разгон\n"
         "                       0-60, 0-100 и 60-100 км/ч цикла езды, каким он был на самом деле,\n"
         "                       по строке: \"run KIND SECONDS HH:MM:SS.mmm\" (местное время старта)\n"
         "Загрузчик:\n"
         "  --boot               начать в загрузчике\n"
         "  --firmware-out FILE  сохранить полученную прошивку в FILE\n"
         "  --bad-block N        принять блок N один раз испорченным (ответ E)\n"
         "  --boot-verify-r      каждый блок сначала запрашивать через R, потом принимать через K\n"
         "  --ignore-boot-enter  остаться в своей программе, когда приходит BootEnter (загрузчик\n"
         "                       не запускается, телеметрия идёт дальше)\n"
         "Сбои (доли от 0 до 1):\n"
         "  --noise R            случайные байты перед кадром\n"
         "  --corrupt R          перевёрнутый бит контрольной суммы\n"
         "  --drop R             потерянный байт кадра (на байт)\n"
         "  --duplicate R        ответ дважды\n"
         "  --delay R            ответ задержан до следующей команды\n"
         "  --silence-at S       замолчать через S секунд после запуска ...\n"
         "  --silence-for D      ... на D секунд (выдернутый кабель)\n"
         "Стандартный ввод принимает команды: silence, resume, quit и count, которая печатает\n"
         "\"telemetry-sent N\" в стандартный вывод: кадры телеметрии, отданные в порт до сих пор\n"
         "(их число печатается и в стандартный поток ошибок в конце).\n"
         "  --exit-on-eof        завершиться, когда стандартный ввод закрыт (запустившей программы нет)\n"
         "  --help, -h           этот текст\n";
}

// Writes only the fields named on the command line, so o must already hold its defaults. --help
// just sets o.help and parsing goes on, so a later unknown flag still returns false.
bool parseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argv entry as this flag's value by advancing the shared loop index i, so the
    // outer loop skips over it. A flag given last on the line has no value and fails.
    auto value = [&](std::string_view& out) -> bool {
      if (i + 1 >= argc) {
        error = std::string(arg) + ": нужно значение";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // Requires lo <= out <= hi after a whole-text parse. For example, --drop 1.5 against the range
    // 0..1 is rejected with the offending text in the message.
    auto number = [&](double& out, double lo, double hi) -> bool {
      std::string_view text;
      if (!value(text)) return false;
      if (!toDouble(text, out) || out < lo || out > hi) {
        error = std::string(arg) + ": неверное значение " + std::string(text);
        return false;
      }
      return true;
    };
    std::string_view text;
    double d = 0;
    unsigned long u = 0;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--baud") {
      // Integer flags go through the double parser and the cast truncates, so --baud 9600.7 sets
      // 9600. The upper bound keeps the value within int.
      if (!number(d, 300, 4000000)) return false;
      o.sim.baud = static_cast<int>(d);
    } else if (arg == "--full-speed") {
      o.fullSpeed = true;
    } else if (arg == "--latency-ms") {
      if (!number(o.latencyMs, 0, 1000)) return false;
    } else if (arg == "--firmware-version") {
      if (!value(text)) return false;
      o.sim.version = std::string(text);
    } else if (arg == "--spare") {
      if (!value(text)) return false;
      // Needs exactly four hex digits, split high byte first: ABCD gives {0xAB, 0xCD}.
      if (text.size() != 4 || !toUnsigned(text, u, 16)) {
        error = "--spare: нужны 4 шестнадцатеричные цифры";
        return false;
      }
      o.sim.spare = {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    } else if (arg == "--chip-id") {
      if (!value(text)) return false;
      // Eight hex digits or fewer always fit in 32 bits, so the cast loses nothing: "12" becomes
      // 0x00000012.
      if (text.empty() || text.size() > 8 || !toUnsigned(text, u, 16)) {
        error = "--chip-id: нужно до 8 шестнадцатеричных цифр";
        return false;
      }
      o.sim.chipId = static_cast<std::uint32_t>(u);
    } else if (arg == "--telemetry-hz") {
      // A rate of 0 is rejected by the 0.1 lower bound.
      if (!number(o.sim.telemetryHz, 0.1, 1000)) return false;
    } else if (arg == "--map") {
      if (!value(text)) return false;
      o.mapPath = std::string(text);
    } else if (arg == "--link") {
      if (!value(text)) return false;
      o.linkPath = std::string(text);
    } else if (arg == "--gps-link") {
      if (!value(text)) return false;
      o.gpsLinkPath = std::string(text);
    } else if (arg == "--true-runs") {
      if (!value(text)) return false;
      o.trueRunsPath = std::string(text);
    } else if (arg == "--exit-on-eof") {
      o.exitOnEof = true;
    } else if (arg == "--no-gps") {
      o.gps = false;
    } else if (arg == "--seed") {
      // The bound is the largest 32-bit unsigned value. The same number seeds both the controller
      // model and the fault settings.
      if (!number(d, 0, 4294967295.0)) return false;
      o.sim.seed = static_cast<unsigned>(d);
      o.faults.seed = static_cast<unsigned>(d);
    } else if (arg == "--boot") {
      o.startInBootLoader = true;
    } else if (arg == "--firmware-out") {
      if (!value(text)) return false;
      o.firmwareOut = std::string(text);
    } else if (arg == "--bad-block") {
      // Accepts a block index from 0 to one million, truncated like the other integer flags.
      if (!number(d, 0, 1e6)) return false;
      o.sim.badBlock = static_cast<int>(d);
    } else if (arg == "--boot-verify-r") {
      o.sim.bootVerifyWithR = true;
    } else if (arg == "--ignore-boot-enter") {
      o.sim.ignoreBootEnter = true;
    } else if (arg == "--noise") {
      if (!number(o.faults.noise, 0, 1)) return false;
    } else if (arg == "--corrupt") {
      if (!number(o.faults.corrupt, 0, 1)) return false;
    } else if (arg == "--drop") {
      if (!number(o.faults.drop, 0, 1)) return false;
    } else if (arg == "--duplicate") {
      if (!number(o.faults.duplicate, 0, 1)) return false;
    } else if (arg == "--delay") {
      if (!number(o.faults.delay, 0, 1)) return false;
    } else if (arg == "--silence-at") {
      // Both silence values are in seconds, and nothing ties them together: either may be zero on
      // its own.
      if (!number(o.silenceAt, 0, 1e9)) return false;
    } else if (arg == "--silence-for") {
      if (!number(o.silenceFor, 0, 1e9)) return false;
    } else {
      error = "неизвестный параметр " + std::string(arg) + " (см. --help)";
      return false;
    }
  }
  // Reached only when every argument was valid. With argc of 1 it returns true and leaves o
  // untouched.
  return true;
}

}  // namespace zelt::sim
