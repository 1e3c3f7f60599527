// Signing the setup program on disk 1 (Authenticode) with osslsigncode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a signing takes from pack's options.
struct Signing {
  std::string Sign;          // --sign PFX: the certificate and key, in a PKCS#12 file
  std::string SignPassword;  // --sign-password P; empty when not given
  std::string Signer;        // osslsigncode's path
};

// The path of the program name in a folder of the search path (PATH); "" when none holds it.
std::string ProgramOnPath(const std::string& name);
// Signs *program, the setup program as packed (its own part the first ownBytes), with
// osslsigncode and the certificate and key in signing.Sign, in a temporary folder that only this
// user can read (it holds the password) and that is removed again whatever happens. false with
// *reason (osslsigncode's own words when it failed); *program is then as it was.
[[nodiscard]] bool SignProgram(const Signing& signing, size_t ownBytes,
                               std::vector<uint8_t>* program, std::string* reason);
