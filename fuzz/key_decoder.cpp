// The key decoder: any bytes, arriving in any pieces at any moments (the
// rest of a sequence late after its ESC too), with or without the line's
// break marks, decode into keys without holding back more than its limit,
// and once the escape delay has passed nothing stays open.
#include "fuzz/fuzz_target.h"
#include "platform/key_decoder.h"

LUMORA_FUZZ_TARGET(key_decoder) {
  using namespace lumora;
  using namespace std::chrono_literals;
  KeyDecoder decoder;
  std::string_view rest = fuzz::AsText(data, size);
  KeyDecoder::TimePoint now{};
  if (!rest.empty()) {
    const auto options = static_cast<unsigned char>(rest.front());
    rest.remove_prefix(1);
    decoder.SetMetaForm(static_cast<KeyDecoder::MetaForm>(options % 3));
    // A terminal's answer about its meta mode switches the form, as the
    // terminal console does.
    decoder.SetModeReportHandler([&decoder](const KeyDecoder::ModeReport& report) {
      decoder.SetMetaForm(report.value == 1 ? KeyDecoder::MetaForm::kEscPrefix
                                            : KeyDecoder::MetaForm::kHighBitUtf8);
    });
    if (options & 2) decoder.SetEraseChar(static_cast<unsigned char>(options >> 2));
    // The marks a line with PARMRK puts in front of a break and a 0xFF byte.
    decoder.SetBreakMarks((options & 0x40) != 0);
    if ((options & 0x80) && rest.size() > 2) {
      // A terminfo key string from the input.
      const std::size_t length = static_cast<unsigned char>(rest.front()) % 8 + 1;
      const std::string bytes(rest.substr(1, length));
      decoder.AddSequence(std::string("\x1b") + bytes, -static_cast<int>(rest.front() & 0x7f) - 1);
      rest.remove_prefix(std::min(rest.size(), length + 1));
    }
  }
  std::size_t keys = 0;
  while (!rest.empty()) {
    // One control byte: how many bytes come next and how long after the last.
    const auto control = static_cast<unsigned char>(rest.front());
    rest.remove_prefix(1);
    const std::size_t length = std::min<std::size_t>(rest.size(), control % 16 + 1);
    now += std::chrono::milliseconds((control >> 4) * 7);
    decoder.Feed(rest.substr(0, length), now);
    rest.remove_prefix(length);
    FUZZ_CHECK(decoder.PendingBytes() <= KeyDecoder::kMaxPending, std::to_string(decoder.PendingBytes()));
    while (decoder.Next(now) != 0) ++keys;
    if (const auto deadline = decoder.Deadline()) FUZZ_CHECK(*deadline >= now - 1s, "");
  }
  now += KeyDecoder::kEscapeDelay + 1ms;
  while (decoder.Next(now) != 0) ++keys;
  FUZZ_CHECK(!decoder.Deadline().has_value(), "an open sequence outlived the escape delay");
  FUZZ_CHECK(decoder.PendingBytes() == 0, std::to_string(decoder.PendingBytes()));
  FUZZ_CHECK(keys <= size, "no more keys than bytes");
  return 0;
}
