// Signing the setup program on disk 1 (Authenticode) with osslsigncode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a signing takes from pack's options.
struct Signing {
  std::string Sign;          // --sign PFX: the certificate and key, in a PKCS#12 file
  std::string SignPassword;  // the password of PFX, from wherever it was given; empty when none
  std::string Signer;        // osslsigncode's path
  std::string Time;          // the signing time, seconds since 1970 (SigningTime); empty: now
};

// The variable of the environment that gives the password of --sign's file, where no option
// gives it: an environment, unlike a command line, is not shown in the process list.
constexpr char SignPasswordVariable[] = "MKSETUP_SIGN_PASSWORD";

// The path of the program name in a folder of the search path (PATH); "" when none holds it.
std::string ProgramOnPath(const std::string& name);
// The password in the file at path (--sign-password-file): its first line, without the line
// break. false with *reason when it is no regular file, or longer than a password can be.
[[nodiscard]] bool ReadPasswordFile(const std::string& path, std::string* password,
                                    std::string* reason);
// The signing time that makes a signed setup program the same at every pack: the seconds of
// SOURCE_DATE_EPOCH where it is set (*seconds empty where not: the signature then carries the
// time of signing). false with *reason when it is set but no whole number of seconds.
[[nodiscard]] bool SigningTime(std::string* seconds, std::string* reason);
// Signs *program, the setup program as packed (its own part the first ownBytes), with
// osslsigncode and the certificate and key in signing.Sign, in a temporary folder that only this
// user can read. The password goes to osslsigncode through a pipe, never into a file or onto a
// command line. The folder is removed whatever happens, on SIGINT, SIGTERM and SIGHUP too, and
// osslsigncode ends with mksetup. false with *reason (osslsigncode's own words when it failed);
// *program is then as it was.
[[nodiscard]] bool SignProgram(const Signing& signing, size_t ownBytes,
                               std::vector<uint8_t>* program, std::string* reason);
