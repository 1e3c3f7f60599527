#!/usr/bin/env bash
# Makes a code-signing certificate of the tests' own with openssl: a new RSA key and a
# self-signed certificate for it, both in DIR/test.pfx (PKCS#12, locked with PASSWORD), and the
# certificate alone in DIR/test.crt, which osslsigncode verify takes as the trusted root.
#
#   tests/make-test-certificate.sh DIR PASSWORD
set -eu
[ $# -eq 2 ] || { echo "usage: $0 DIR PASSWORD" >&2; exit 2; }
dir=$1
command -v openssl >/dev/null ||
  { echo "make-test-certificate: openssl is missing; run scripts/deps.sh" >&2; exit 1; }
mkdir -p "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Test Signing" \
  -addext extendedKeyUsage=codeSigning -keyout "$dir/test.key" -out "$dir/test.crt" 2>/dev/null
openssl pkcs12 -export -inkey "$dir/test.key" -in "$dir/test.crt" -out "$dir/test.pfx" \
  -passout "pass:$2"
rm -f "$dir/test.key"
