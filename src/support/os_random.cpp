/*
 * Fills a buffer from getrandom, retrying on interrupts and short reads, and finishes from
 * /dev/urandom whatever getrandom left unfilled.
 */
#include "os_random.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace quillmere::support {

bool os_random(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t got = getrandom(out, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  if (size == 0) return true;
  // Picks up where getrandom stopped: out and size already count the bytes it wrote.
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  while (fd >= 0 && size > 0) {
    const ssize_t got = ::read(fd, out, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  if (fd >= 0) ::close(fd);
  return size == 0;
}

}  // namespace quillmere::support
