#!/usr/bin/python3
"""Prints, as JSON, what olefile (python3-olefile) reads of a compound file holding a packaged
file: the root's class, the streams, the user type of "\\x01CompObj", and the label, path and
bytes (hex) of "\\x01Ole10Native"."""
import json
import struct
import sys

import olefile


def ansi_string(data, pos):
    (length,) = struct.unpack_from("<I", data, pos)
    text = data[pos + 4:pos + 4 + length].rstrip(b"\0").decode("gbk")
    return text, pos + 4 + length


def c_string(data, pos):
    end = data.index(b"\0", pos)
    return data[pos:end].decode("gbk"), end + 1


def native(data):
    (size,) = struct.unpack_from("<I", data, 0)
    label, pos = c_string(data, 6)
    path, pos = c_string(data, pos)
    pos += 4
    _, pos = ansi_string(data, pos)
    (length,) = struct.unpack_from("<I", data, pos)
    content = data[pos + 4:pos + 4 + length]
    return {"size_ok": size == len(data) - 4, "label": label, "path": path, "data": content.hex()}


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    streams = ["/".join(entry) for entry in ole.listdir()]
    user_type, _ = ansi_string(ole.openstream("\x01CompObj").read(), 28)
    facts = {"clsid": ole.root.clsid, "streams": streams, "user_type": user_type,
             "native": native(ole.openstream("\x01Ole10Native").read())}
    print(json.dumps(facts, ensure_ascii=False))


main()
