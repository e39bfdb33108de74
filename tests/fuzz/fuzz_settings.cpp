// The settings file's record parsers on arbitrary text: number lists and window records
// give their fields whatever the text holds, and numbers print and read back.
#include <cmath>
#include <string>
#include <vector>

#include "state/settings.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int count = data[0] % 16;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<double> defaults{1, 2, 3};
  const std::vector<double> list = app::ParseNumberList(text, count, defaults);
  FUZZ_CHECK(list.size() == static_cast<size_t>(count));
  size_t commas = 0;
  for (char c : text) commas += c == ',';
  for (size_t i = 0; i < list.size(); ++i) {
    FUZZ_CHECK(std::isfinite(list[i]));
    if (i >= commas) FUZZ_CHECK(list[i] == (i < defaults.size() ? defaults[i] : 0));  // no comma: the default
  }

  const app::ScreenSize screen{9600, 7200};
  const app::WindowRecord r = app::ParseWindowRecord(text, screen);
  for (double v : {r.left, r.top, r.width, r.height, r.splitter}) FUZZ_CHECK(std::isfinite(v));
  if (commas < 3) FUZZ_CHECK(r.width == screen.width);
  if (commas < 4) FUZZ_CHECK(r.height == screen.height);

  // A whole number of up to seven digits prints exactly; any number prints as text that
  // reads back, and printing is stable once read back.
  const double number = app::LeadingNumber(text);
  FUZZ_CHECK(std::isfinite(number));
  const std::string printed = app::NumberText(number);
  const double reread = app::LeadingNumber(printed);
  if (number == std::trunc(number) && std::fabs(number) < 1e7) FUZZ_CHECK(reread == number);
  const std::string again = app::NumberText(reread);
  FUZZ_CHECK(app::LeadingNumber(again) == reread);
  return 0;
}
