/*
 * Creates the installer's temporary file, removes it, and computes a file's SHA-256 on Windows
 * through Win32 and CNG. createTempFile asks tempDirectory for the directory, then tries random
 * names with CREATE_NEW until one does not exist yet. sha256File opens the file, opens a SHA-256
 * provider and a hash object, feeds the file in 64 KiB reads and formats the digest with toHex.
 * File and the local Release struct close their handles on every return path.
 */
#include "cmd/update.h"

#include "cli/system.h"
#include "cli/win32.h"

#include <windows.h>

#include <bcrypt.h>

namespace zarn::platform {
namespace {

using cli::win32::systemMessage;
using cli::win32::widen;

// Owns a CreateFileW handle; INVALID_HANDLE_VALUE, that function's failure value, marks an empty
// File that is neither used nor closed.
class File {
public:
    explicit File(HANDLE h) : h_(h) {}
    ~File() {
        if (ok())
            ::CloseHandle(h_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// Prints the code as eight zero-padded hex digits; "NTSTATUS 0x" plus eight digits is 19
// characters, which fits the buffer with its NUL.
std::string ntMessage(NTSTATUS status) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "NTSTATUS 0x%08lx", static_cast<unsigned long>(status));
    return buf;
}

// Two lower-case digits per byte, high nibble first, so n bytes give 2n characters.
std::string toHex(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < n; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// The system's temporary directory, with its trailing separator.
std::wstring tempDirectory() {
    wchar_t buf[MAX_PATH + 1];
    // GetTempPathW returns the length without the NUL when it fits, the size needed including the
    // NUL when the buffer is too small, and 0 on failure.
    DWORD n = ::GetTempPathW(static_cast<DWORD>(std::size(buf)), buf);
    if (n > 0 && n < std::size(buf))
        return std::wstring(buf, n);
    // n is now the size needed with the NUL, so a second call that fits returns n - 1; a return of
    // 0, or a directory that grew between the calls, leaves an empty string, which createTempFile
    // reports as a failure.
    std::wstring big(n, L'\0');
    n = ::GetTempPathW(static_cast<DWORD>(big.size()), big.data());
    big.resize(n < big.size() ? n : 0);
    return big;
}

} // namespace

TempFile createTempFile() {
    const std::wstring dir = tempDirectory();
    if (dir.empty())
        return {"", "GetTempPath: " + systemMessage(::GetLastError())};
    // A random name, created only if it does not exist yet; the default ACL of the user's
    // temporary directory keeps the file to that user.
    for (int attempt = 0;; ++attempt) {
        // Eight random bytes become 16 hex digits, giving a name such as zarn-install-<16
        // digits>.sh.
        unsigned char random[8];
        if (!BCRYPT_SUCCESS(
                ::BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return {"", "BCryptGenRandom failed"};
        const std::wstring path =
            dir + L"zarn-install-" + widen(toHex(random, sizeof random)) + L".sh";
        // CREATE_NEW fails when the name exists, so no existing file is reused; the handle closes
        // at the end of the iteration, leaving the file empty.
        File file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.ok())
            return {cli::win32::narrow(path), std::nullopt};
        const DWORD err = ::GetLastError();
        // Only a name collision retries; attempts run from 0 to 100, so after 101 collisions the
        // last error is returned.
        if ((err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) || attempt == 100)
            return {"", "open " + cli::win32::narrow(path) + ": " + systemMessage(err)};
    }
}

void removeFile(const std::string& path) {
    if (!path.empty())
        ::DeleteFileW(widen(path).c_str());
}

Digest sha256File(const std::string& path) {
    // FILE_SHARE_READ lets other readers in but refuses writers while the file is hashed.
    File file(::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.ok())
        return {"", "open " + path + ": " + systemMessage(::GetLastError())};

    BCRYPT_ALG_HANDLE algorithm = nullptr;
    NTSTATUS status =
        ::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (!BCRYPT_SUCCESS(status))
        return {"", "SHA-256 is not available: " + ntMessage(status)};
    BCRYPT_HASH_HANDLE hash = nullptr;
    status = ::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
    if (!BCRYPT_SUCCESS(status)) {
        ::BCryptCloseAlgorithmProvider(algorithm, 0);
        return {"", "SHA-256 is not available: " + ntMessage(status)};
    }
    // Destroys the hash before closing the provider it came from, on every return after this
    // point.
    struct Release {
        BCRYPT_ALG_HANDLE algorithm;
        BCRYPT_HASH_HANDLE hash;
        ~Release() {
            ::BCryptDestroyHash(hash);
            ::BCryptCloseAlgorithmProvider(algorithm, 0);
        }
    } release{algorithm, hash};

    std::vector<unsigned char> buf(64 * 1024);
    for (;;) {
        DWORD n = 0;
        // On a synchronous handle ReadFile reports end of file as success with n == 0, which ends
        // the loop.
        if (!::ReadFile(file.get(), buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr))
            return {"", "read " + path + ": " + systemMessage(::GetLastError())};
        if (n == 0)
            break;
        status = ::BCryptHashData(hash, buf.data(), n, 0);
        if (!BCRYPT_SUCCESS(status))
            return {"", "SHA-256 failed: " + ntMessage(status)};
    }
    unsigned char digest[32];
    // SHA-256 gives exactly 32 bytes, matching the buffer's size.
    status = ::BCryptFinishHash(hash, digest, sizeof digest, 0);
    if (!BCRYPT_SUCCESS(status))
        return {"", "SHA-256 failed: " + ntMessage(status)};
    return {toHex(digest, sizeof digest), std::nullopt};
}

} // namespace zarn::platform
