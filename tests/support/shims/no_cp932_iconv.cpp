// Loaded with LD_PRELOAD into a program under test: iconv without its CP932
// converter, as on a system whose C library lacks the gconv modules. Every
// other conversion is the C library's own.
#include <dlfcn.h>
#include <iconv.h>
#include <strings.h>

#include <cerrno>

namespace {

bool names_cp932(const char* code_set) {
  return code_set != nullptr && (strcasecmp(code_set, "CP932") == 0 || strcasecmp(code_set, "SHIFT_JIS") == 0 ||
                                 strcasecmp(code_set, "SJIS") == 0 || strcasecmp(code_set, "WINDOWS-31J") == 0);
}

}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  if (names_cp932(to) || names_cp932(from)) {
    errno = EINVAL;  // what iconv_open says for a pair it cannot convert
    return reinterpret_cast<iconv_t>(-1);
  }
  using IconvOpen = iconv_t (*)(const char*, const char*);
  static const auto real = reinterpret_cast<IconvOpen>(dlsym(RTLD_NEXT, "iconv_open"));
  return real(to, from);
}
