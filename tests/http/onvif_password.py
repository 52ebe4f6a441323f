#!/usr/bin/python3
"""Splits a stored "onvif-normal" password for openssl, from the public key derivation only.

Usage: onvif_password.py NAME REALM DEVICE_ID_HEX STORED_BASE64 CIPHER_FILE

The key is the first 16 bytes of HMAC-SHA1 keyed with the user name followed by the realm, over
the 16 device-id bytes followed by "ONVIF password". The stored text is Base64 of a 16-byte
initialisation vector and the AES-128-CBC cipher text. Writes the cipher text to CIPHER_FILE and
prints the key and the vector in hexadecimal.
"""
import base64
import hashlib
import hmac
import sys

name, realm, device_hex, stored, cipher_file = sys.argv[1:6]
key = hmac.new((name + realm).encode("ascii"), bytes.fromhex(device_hex) + b"ONVIF password", hashlib.sha1).digest()[:16]
raw = base64.b64decode(stored, validate=True)
with open(cipher_file, "wb") as f:
    f.write(raw[16:])
print(key.hex(), raw[:16].hex())
