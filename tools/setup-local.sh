#!/usr/bin/env bash
# Makes the local profile's secrets once: a CA and a loopback server
# certificate for the stand-in service, the web-bundle signing key and the
# release (minisign) key. They live under build/local and are never committed.
set -euo pipefail
dir="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/local}"
mkdir -p "$dir"
cd "$dir"
umask 077

[ -f port ] || echo 47443 > port

if [ ! -f ca.pem ]; then
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
    -subj "/CN=Tillro local CA" -keyout ca.key -out ca.pem \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  rm -f server.pem
fi
if [ ! -f server.pem ]; then
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=127.0.0.1" \
    -keyout server.key -out server.csr 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' > server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 \
    -extfile server.ext -out server.pem 2>/dev/null
  rm -f server.csr server.ext
fi

if [ ! -f bundle-key.pem ]; then
  openssl genpkey -algorithm ed25519 -out bundle-key.pem
fi
# The raw 32-byte public key is the last 32 bytes of its DER form.
openssl pkey -in bundle-key.pem -pubout -outform DER | tail -c 32 | base64 -w0 > bundle-key.pub.b64

if [ ! -f release-key.sec ]; then
  minisign -G -W -f -p release-key.pub -s release-key.sec >/dev/null
fi
base64 -w0 < release-key.pub > release-key.pub.b64
chmod 644 ca.pem server.pem port bundle-key.pub.b64 release-key.pub release-key.pub.b64
echo "local profile ready in $dir"
