/*
 * Converts between CP932 and UTF-8 through two iconv descriptors, opened at first use and kept. A
 * conversion holds the lock throughout and resets its descriptor before use, so no state carries
 * over from an earlier call. Decoding goes character by character and replaces what fails, while
 * encoding stops at the first failure.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace {
// iconv descriptors are not thread-safe; one lock guards both.
std::mutex g_iconv_lock;

iconv_t Descriptor(bool to_utf8) {
  static iconv_t to = iconv_open("UTF-8", "CP932");
  static iconv_t from = iconv_open("CP932", "UTF-8");
  return to_utf8 ? to : from;
}
}  // namespace

std::string Cp932ToUtf8(std::string_view sjis) {
  std::lock_guard<std::mutex> guard(g_iconv_lock);
  iconv_t cd = Descriptor(true);
  std::string out;
  if (cd == iconv_t(-1)) {
    for (unsigned char c : sjis) out += c < 0x80 ? char(c) : '?';
    return out;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t i = 0;
  while (i < sjis.size()) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    // A lead byte at the very end goes in alone; iconv rejects it as incomplete and it becomes
    // U+FFFD.
    size_t len = (IsSjisLead(c) && i + 1 < sjis.size()) ? 2 : 1;
    char in_buf[2] = {sjis[i], len == 2 ? sjis[i + 1] : '\0'};
    char out_buf[16];
    char* in_ptr = in_buf;
    char* out_ptr = out_buf;
    size_t in_left = len, out_left = sizeof out_buf;
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == size_t(-1)) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += "\xEF\xBF\xBD";
    } else {
      out.append(out_buf, out_ptr - out_buf);
    }
    i += len;
  }
  return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string* out, size_t* bad_at) {
  std::lock_guard<std::mutex> guard(g_iconv_lock);
  iconv_t cd = Descriptor(false);
  out->clear();
  if (cd == iconv_t(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(utf8);
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char buf[4096];
  while (in_left > 0) {
    char* out_ptr = buf;
    size_t out_left = sizeof buf;
    size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    out->append(buf, out_ptr - buf);
    // E2BIG only means that the buffer is full: the pointers have advanced, so the loop goes on.
    // After another error, out keeps the text converted so far.
    if (r == size_t(-1) && errno != E2BIG) {
      if (bad_at) *bad_at = size_t(in_ptr - in.data());
      return false;
    }
  }
  return true;
}

std::string Sjis(std::string_view utf8) {
  std::string out;
  Utf8ToCp932(utf8, &out);
  return out;
}
