#!/bin/sh
# Makes throw-away certificates for the HTTPS tests in FOLDER:
#   trusted-ca.pem, trusted-server.pem/.key   (a CA the test trusts)
#   stranger-ca.pem, stranger-server.pem/.key (a CA nobody trusts)
#   certs/  a copy of /etc/ssl/certs with the trusted CA added and hashed,
#           for the test to bind over the real one in its own mount namespace.
set -eu
cd "$1"
for ca in trusted stranger; do
	openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
		-keyout "$ca-ca.key" -out "$ca-ca.pem" -days 2 -subj "/CN=Typewarden test CA $ca" 2>/dev/null
	openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
		-keyout "$ca-server.key" -out "$ca-server.csr" -subj "/CN=127.0.0.1" 2>/dev/null
	printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
	openssl x509 -req -in "$ca-server.csr" -CA "$ca-ca.pem" -CAkey "$ca-ca.key" -CAcreateserial \
		-out "$ca-server.pem" -days 2 -extfile server.ext 2>/dev/null
done
cp -a /etc/ssl/certs certs
cp trusted-ca.pem certs/typewarden-test-ca.pem
openssl rehash certs 2>/dev/null
