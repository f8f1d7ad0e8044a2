#!/usr/bin/env python3
"""Writes the repository answer fixtures of the repository tests (the files land beside this
script). Answers are code page 1251 text with marked items:
  <div>...</div>  a new entry      #...$  the next field of the entry
  %%%...&&&       a map in Base64  *&...&*  the service refuses this client's version
Entry fields in order: ID (8), Autor (32), Avto (17), Prim (147), EngineV (6),
VersionSystem (20), Key (20); the numbers are the field sizes a client keeps.
"""

import base64
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, text_or_bytes):
    data = text_or_bytes if isinstance(text_or_bytes, bytes) else text_or_bytes.encode("cp1251")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def entry(*fields):
    return "<div>" + "".join("#" + f + "$" for f in fields) + "</div>\r\n"


def main():
    # Three entries; the second has an over-long note (200 characters) and ID (10 digits); the
    # third has an empty password.
    listing = (
        "<html><body>\r\n"
        + entry("12", "Иван Петров", "ВАЗ 2106", "Зимняя карта", "1.6", "ZTFD006", "3132333435")
        + entry("1234567890", "Anna", "VAZ", "Ж" * 200, "1500", "ZTFD006", "41")
        + entry("7", "Олег", "ГАЗ", "без пароля", "2.4", "ZTFD006", "")
        + "</body></html>\r\n"
    )
    write("list_answer.txt", listing)

    # A download: a 600-byte map whose byte i is i % 251, in Base64 broken into 76-character
    # lines as mail encoders do.
    payload = bytes(i % 251 for i in range(600))
    encoded = base64.encodebytes(payload).decode("ascii")
    write("download_answer.txt", "<html><body>%%%" + encoded + "&&&</body></html>")

    # The service refuses this client.
    write("refusal_answer.txt", "<html><body>*&old client&*</body></html>")


if __name__ == "__main__":
    main()
