/*
 * Creates the installer's temporary file, removes it, and computes a file's SHA-256 on POSIX
 * systems. createTempFile builds a name under TMPDIR or /tmp and lets mkostemp create the file,
 * then closes the descriptor so only the path travels back. sha256File loads libcrypto at call
 * time through loadCrypto, streams the file through its digest functions and formats the 32-byte
 * result as lower-case hex. Every failure comes back as text in the returned struct, never as an
 * exception.
 */
#include "cmd/update.h"

#include "cli/system.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace zarn::platform {

TempFile createTempFile() {
    std::string dir = cli::getEnv("TMPDIR").value_or("");
    // An unset TMPDIR and one set to the empty string both fall back to /tmp.
    if (dir.empty())
        dir = "/tmp";
    std::string pattern = dir + "/zarn-install-XXXXXX";
    // mkostemp rewrites the six X's in place, so it needs a writable NUL-terminated copy; pattern
    // keeps the X's for the error text.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp makes a new file with a fresh name, mode 0600, failing rather than reusing one.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return {"", "open " + pattern + ": " + std::strerror(errno)};
    ::close(fd);
    // The file stays on disk, empty, for the caller to write by path.
    return {name.data(), std::nullopt};
}

void removeFile(const std::string& path) {
    // An empty path, as a failed createTempFile leaves, is ignored.
    if (!path.empty())
        ::unlink(path.c_str());
}

namespace {

// libcrypto is loaded only when a digest is needed: linked in, it would be loaded (and cost
// start-up time) on every run, every Tab press included.
struct Crypto {
    using NewCtx = void* (*)();
    using FreeCtx = void (*)(void*);
    using Md = const void* (*)();
    using Init = int (*)(void*, const void*, void*);
    using Update = int (*)(void*, const void*, std::size_t);
    using Final = int (*)(void*, unsigned char*, unsigned int*);

    NewCtx newCtx = nullptr;
    FreeCtx freeCtx = nullptr;
    Md sha256 = nullptr;
    Init init = nullptr;
    Update update = nullptr;
    Final final = nullptr;
    std::string error;
};

Crypto loadCrypto() {
    Crypto c;
    // RTLD_LOCAL keeps libcrypto's symbols out of the global namespace; the handle is not closed,
    // so the library stays loaded for the rest of the run.
    void* lib = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        c.error = ::dlerror();
        return c;
    }
    c.newCtx = reinterpret_cast<Crypto::NewCtx>(::dlsym(lib, "EVP_MD_CTX_new"));
    c.freeCtx = reinterpret_cast<Crypto::FreeCtx>(::dlsym(lib, "EVP_MD_CTX_free"));
    c.sha256 = reinterpret_cast<Crypto::Md>(::dlsym(lib, "EVP_sha256"));
    c.init = reinterpret_cast<Crypto::Init>(::dlsym(lib, "EVP_DigestInit_ex"));
    c.update = reinterpret_cast<Crypto::Update>(::dlsym(lib, "EVP_DigestUpdate"));
    c.final = reinterpret_cast<Crypto::Final>(::dlsym(lib, "EVP_DigestFinal_ex"));
    // All six functions are needed; any missing one turns the load into an error, which the caller
    // checks before calling any pointer.
    if (!c.newCtx || !c.freeCtx || !c.sha256 || !c.init || !c.update || !c.final)
        c.error = "libcrypto.so.3 lacks the SHA-256 digest functions";
    return c;
}

} // namespace

Digest sha256File(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {"", "open " + path + ": " + std::strerror(errno)};
    // Closes the descriptor on every return below, the early error returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    Crypto crypto = loadCrypto();
    if (!crypto.error.empty())
        return {"", crypto.error};
    void* ctx = crypto.newCtx();
    if (!ctx || crypto.init(ctx, crypto.sha256(), nullptr) != 1) {
        crypto.freeCtx(ctx);
        return {"", "SHA-256 is not available"};
    }
    // 64 KiB reads hash a file of any size in fixed memory; EINTR retries the read.
    std::vector<char> buf(64 * 1024);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            crypto.freeCtx(ctx);
            return {"", "read " + path + ": " + std::strerror(errno)};
        }
        crypto.update(ctx, buf.data(), static_cast<std::size_t>(n));
    }
    unsigned char md[32];
    unsigned int len = 0;
    const int ok = crypto.final(ctx, md, &len);
    crypto.freeCtx(ctx);
    // SHA-256 yields 32 bytes; any other length counts as failure.
    if (ok != 1 || len != sizeof md)
        return {"", "SHA-256 failed"};
    static const char hexDigits[] = "0123456789abcdef";
    std::string hex;
    // Each byte becomes two digits, high nibble first: 0xa7 gives "a7", so 32 bytes give the 64
    // digits Digest promises.
    for (unsigned char b : md) {
        hex += hexDigits[b >> 4];
        hex += hexDigits[b & 15];
    }
    return {hex, std::nullopt};
}

} // namespace zarn::platform
