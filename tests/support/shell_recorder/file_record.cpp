/*
 * Turns a path into a one-line record of what a viewer would find there: "folder", an unreadable
 * note with the error code, or the byte count and SHA-256 hex of the contents. Sha256 wraps a
 * CryptoAPI hash whose ok_ flag sticks at false after any failed step, and Hex then gives "".
 * RecordOf reads the file in 64 KiB chunks, feeding each to the hash.
 */
#include "tests/support/shell_recorder/file_record.h"

#include <windows.h>

#include <wincrypt.h>

#include <vector>

namespace testing_support {

Sha256::Sha256() {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  // SHA-256 needs an AES-capable provider. CRYPT_VERIFYCONTEXT asks for no key container.
  ok_ = ::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT);
  provider_ = provider;
  ok_ = ok_ && ::CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash);
  hash_ = hash;
}

Sha256::~Sha256() {
  if (hash_) ::CryptDestroyHash(hash_);
  if (provider_) ::CryptReleaseContext(provider_, 0);
}

void Sha256::Add(const void* data, std::size_t size) {
  // Once a step has failed, later data is not hashed.
  ok_ = ok_ && ::CryptHashData(hash_, static_cast<const BYTE*>(data), static_cast<DWORD>(size), 0);
}

std::string Sha256::Hex() {
  BYTE digest[32];
  DWORD size = sizeof digest;
  // Any failure so far gives an empty string instead of a partial digest.
  if (!ok_ || !::CryptGetHashParam(hash_, HP_HASHVAL, digest, &size, 0) || size != sizeof digest)
    return std::string();
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (BYTE b : digest) {
    hex += kDigits[b >> 4];
    // Each byte gives two lowercase digits, 64 in all.
    hex += kDigits[b & 15];
  }
  return hex;
}

std::string ContentsRecord(std::size_t size, const std::string& sha256) {
  // Size and digest are separated by a tab, such as a 10-byte file giving "10", a tab, then 64 hex
  // digits.
  return std::to_string(size) + "\t" + sha256;
}

std::string UnreadableRecord(unsigned long error) {
  return "unreadable (error " + std::to_string(error) + ")";
}

// Read with every sharing allowed, as a viewer would: an opener that the
// writer keeps out is kept out here too.
std::string RecordOf(const wchar_t* path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  // A path whose attributes cannot be read goes on to CreateFileW, whose error ends in the
  // unreadable record.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return "folder";
  const HANDLE file =
      ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return UnreadableRecord(::GetLastError());
  Sha256 sha;
  std::size_t total = 0;
  std::vector<char> chunk(1 << 16);
  DWORD read = 0;
  BOOL ok;
  // The loop ends when ReadFile reports zero bytes at end of file, or when it fails.
  while ((ok = ::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) &&
         read > 0) {
    sha.Add(chunk.data(), read);
    total += read;
  }
  // The error is taken before CloseHandle, which could change the last error.
  const DWORD error = ok ? 0 : ::GetLastError();
  ::CloseHandle(file);
  if (!ok) return UnreadableRecord(error);
  return ContentsRecord(total, sha.Hex());
}

}  // namespace testing_support
