#!/usr/bin/env python3
"""Writes the seed corpora under tests/fuzz/corpus/: a few well-formed
conversations and the line faults worth starting from, so the fuzzer begins
at whole exchanges instead of rediscovering the frame. Run it again after
changing an input format; the files are committed."""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

STX, ETX = b"\x02", b"\x03"


def bcc(payload: bytes) -> int:
    check = 0x03
    for b in payload:
        check ^= b
    return check


def frame(payload: bytes) -> bytes:
    return STX + payload + ETX + bytes([bcc(payload)])


# Line script codes (fake_line.h).
END = b"\xff\x00"
HANG_UP = b"\xff\x01"


def pause_ms(ms: int) -> bytes:
    out = b""
    while ms >= 50:
        step = min(ms // 50, 0xFE - 0x7F)
        out += bytes([0xFF, 0x7F + step])
        ms -= step * 50
    if ms:
        out += bytes([0xFF, ms + 1])
    return out


def escape(data: bytes) -> bytes:
    return data.replace(b"\xff", b"\xff\xff")


def script(*segments: bytes) -> bytes:
    return END.join(segments)


MON_FIELDS = [1013, 262, 138, 3301, 5009, 12047, 96, 40, 40, 1508, 3900, 1234, 987,
              52, 129, 0, 0, 138, 480, 93, 80, 620, 440, 123456, 987654]
MON_DIGITS = [4] * 11 + [8, 8] + [4] * 10 + [8, 8]


def mon_payload(blanks=False) -> bytes:
    text = "M"
    for value, digits in zip(MON_FIELDS, MON_DIGITS):
        text += (" " if blanks else "") + format(value & (16 ** digits - 1), "0%dX" % digits)
    return text.encode()


READ_REPLIES = [
    ("commr", b"5"), ("thrcr", b"1"), ("strcr", b"2"), ("trmcr", b"3"), ("kilcr", b"4"),
    ("tlr", b"1100"), ("tir", b"1250"), ("thr", b"1900"), ("tsr", b"30"), ("isr", b"2800"),
    ("msr", b"7500"), ("ftr", b"1500"), ("fsir", b"20"), ("fsrr", b"1200"),
    ("htar", b"130 126 122 118 114 110 106 103 100 100 100 98 96 94 92 90"),
    ("har", b"100 97 94 91 88 85 82 79 76 73 70 67 64"),
    ("mr", b"MRZN84E"), ("vr", b"V107"), ("opidsnread1", b"SN00412783"),
    ("TOT", b"0 0001E240"), ("TFC", b"0 00003039"), ("TGE", b"0 0000026C"), ("TPC", b"0 000001B8"),
]


def read_script(replies=READ_REPLIES) -> list:
    return [escape(frame(reply)) for _, reply in replies]


def write(target: str, name: str, data: bytes) -> None:
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def receive_reply() -> None:
    # Header: store sizes (2 bits a call: 12, 20, 150, 300), commands mask.
    t = "receive_reply"
    write(t, "version", b"\x00\x00" + frame(b"V107"))
    write(t, "noise-then-frame", b"\x55\x00" + b"\x03\x11\x13\x0d" + escape(b"\xff") + frame(b"1100"))
    write(t, "bad-check-then-good", b"\xff\x00" + frame(b"OK")[:-1] + b"\x00" + frame(b"OK"))
    for size, code in ((12, 0), (20, 1), (150, 2), (300, 3)):
        for extra in (-1, 0, 1):
            payload = bytes(0x30 + (i % 10) for i in range(size + extra))
            write(t, "payload-%d-in-%d" % (size + extra, size), bytes([code * 0x55, 0]) + frame(payload))
    write(t, "stx-only", b"\x00\x00" + STX)
    write(t, "no-etx", b"\x00\x00" + STX + b"V107")
    write(t, "no-check-byte", b"\x00\x00" + STX + b"V107" + ETX)
    write(t, "empty-payload", b"\x00\x00" + frame(b""))
    write(t, "slow-bytes", b"\x00\x00" + STX + pause_ms(900) + b"V" + pause_ms(999) + b"107" + ETX
          + pause_ms(1000) + bytes([bcc(b"V107")]))
    write(t, "late-reply-then-next", b"\x00\x02" + pause_ms(1100) + frame(b"V107") + END
          + pause_ms(40) + frame(b"V107"))
    # A line that never goes quiet after a time-out: the drain before the
    # next command must still give up.
    write(t, "never-quiet", b"\x00\x02" + STX + b"V1" + pause_ms(1100) + (b"x" + pause_ms(60)) * 40
          + END + frame(b"V107"))
    write(t, "hang-up-mid-frame", b"\x00\x00" + STX + b"V1" + HANG_UP + b"07" + ETX)
    # Check bytes a careless line setting would change: 0x02, 0x03, 0x11,
    # 0x13, 0x0D, 0xFF.
    for want in (0x02, 0x03, 0x11, 0x13, 0x0D, 0xFF):
        payload = b"t" + bytes([want ^ 0x03 ^ ord("t")])
        write(t, "check-byte-%02x" % want, b"\x00\x00" + escape(frame(payload)))
    write(t, "double-stx", b"\x00\x00" + STX + frame(b"V107"))
    write(t, "two-replies", b"\x00\x00" + frame(b"V107") + frame(b"OK"))


def monitor_record() -> None:
    t = "monitor_record"
    write(t, "sample", b"\xff\x00" + mon_payload())
    write(t, "sample-blanks", b"\x0f\x01" + mon_payload(True))
    write(t, "short", b"\x00\x00" + mon_payload()[:40])
    write(t, "not-hex", b"\xaa\x00" + b"M" + b"zz-1 9aff" * 14)
    write(t, "extremes", b"\xff\x00" + b"M" + b"8000" * 11 + b"FFFFFFFF" * 2 + b"7FFF" * 10 + b"FFFFFFFF" * 2)


def monitor_tick() -> None:
    # Header: step count, steps (0/1 tick, 2 toggles a sensor, 3 MONITOR).
    t = "monitor_tick"
    mon = escape(frame(mon_payload()))
    write(t, "three-samples", bytes([6, 0, 0, 0, 0, 0, 0]) + script(mon, mon, mon))
    write(t, "sensors-and-blanks", bytes([8, 2, 6, 0, 0, 10, 0, 0, 3]) + script(mon, escape(frame(mon_payload(True)))))
    write(t, "no-answer", bytes([6, 0, 0, 0, 0, 3, 0]) + script(mon, b"", mon))
    write(t, "slow-answer", bytes([6, 0, 0, 0, 0, 0, 0]) + script(pause_ms(400) + mon, mon, mon))
    write(t, "short-reply", bytes([4, 0, 0, 0, 0]) + script(escape(frame(mon_payload()[:30])), mon))
    write(t, "unplugged", bytes([6, 0, 0, 0, 0, 3, 0]) + script(mon, STX + b"M00" + HANG_UP, mon))


def text_rules() -> None:
    # Header: options (table field count, 0x20 for a time total), model
    # length, version length; then the reply.
    t = "text_rules"
    write(t, "number", b"\x00\x00\x00" + b"1100")
    write(t, "signed", b"\x00\x00\x00" + b"  -32768")
    write(t, "too-big", b"\x00\x00\x00" + b"99999999999")
    write(t, "interface", b"\x00\x00\x00" + b"65537")
    write(t, "table", bytes([16, 0, 0]) + b"130 126 122 118 114 110 106 103 100 100 100 98 96 94 92 90")
    write(t, "table-long-field", bytes([13, 0, 0]) + b"100  123456789012 7")
    write(t, "total", bytes([0x20, 0, 0]) + b"0 0001E240")
    write(t, "total-short", bytes([0x00, 0, 0]) + b"0  1E240")
    write(t, "identification", bytes([0, 7, 4]) + b"MRZN84EV107SN00412783")


def codecs() -> None:
    t = "codecs"
    write(t, "plain", b"00FF1234" + b"\x00\x80" + b"\xff\xff\xff\xff")
    write(t, "lower-and-blank", b"ab  cdef" + b"\xff\x7f" + b"\x00\x00\x00\x00")
    write(t, "high-bytes", b"\x80\xff\x00G" + b"9:@F" + b"\x01\x00" + b"\x3f\x42\x0f\x00")


def settings_sequence() -> None:
    # Header: operation count, operations (0 READ, 1 Save, 2 Initialize,
    # 3 BUZZ OFF, 4 live value, 5 "tf", 6/7 numbered write/read, 8 interface
    # button, 9 box text, 10 channel item, 11 radio check, 12 the writes
    # alone, 13/14 READ/Save that ask again after a bad check byte); then one
    # line segment per command.
    t = "settings_sequence"
    ok = escape(frame(b"OK"))
    write(t, "read", bytes([1, 0]) + script(*read_script()))
    write(t, "read-then-save", bytes([2, 0, 1]) + script(*read_script(), *[ok] * 17, *read_script()))
    write(t, "initialize", bytes([1, 2]) + script(ok, *read_script()))
    box = lambda index, text: bytes([9, index, len(text)]) + text
    write(t, "save-typed", bytes([5]) + box(0, b"1100") + box(5, b"9000") + box(9, b"1\x025")
          + bytes([8, 1, 0]) + bytes([1]) + script(*[ok] * 16, *read_script()))
    write(t, "live-and-buzz", bytes([4]) + box(1, b"1250") + bytes([4, 1, 0]) + bytes([5, 3])
          + script(ok, ok, ok))
    write(t, "numbered", bytes([4]) + box(38, b"12") + box(39, b"-5") + bytes([6, 7])
          + script(ok, escape(frame(b"0 FFFB"))))
    bad = lambda reply: escape(frame(reply)[:-1] + bytes([frame(reply)[-1] ^ 0x40]))
    checked = read_script()
    write(t, "read-checked-asks-again", bytes([1, 13]) + script(bad(b"5"), *checked[:6], bad(b"1250"),
                                                              bad(b"1250"), *checked[7:]))
    write(t, "read-then-save-checked", bytes([2, 0, 14]) + script(*read_script(), *[ok] * 17, *checked))
    # Found by this target: a number box holding ETX went out inside the
    # "ptr " frame (set the number box to 03 11, then read the value).
    write(t, "numbered-etx", bytes([4, 9, 38, 2, 0x03, 0x11, 7]))
    # Sixteen values that each fit a box but together do not fit the frame.
    long_table = [(c, b" ".join([b"12345678"] * 16) if c == "htar" else r) for c, r in READ_REPLIES]
    write(t, "save-table-too-long", bytes([2, 0, 1]) + script(*read_script(long_table), *[ok] * 16,
                                                                *read_script()))
    write(t, "read-times-out", bytes([2, 0, 0]) + script(*read_script()[:3], b"", *read_script()))
    write(t, "read-unplugged", bytes([2, 0, 0]) + script(*read_script()[:5], STX + b"12" + HANG_UP, *read_script()))


def port_name() -> None:
    t = "port_name"
    for i, name in enumerate([b"COM1", b"COM3(USB)", b"COM20", b"/dev/serial/by-id/usb-FTDI-if00",
                              b"ttyUSB0", b"(COM1)", b"COM0", b"COM100001", b""]):
        write(t, "name-%d" % i, name)


def sim_frames() -> None:
    t = "sim_frames"
    commands = [c.encode() for c, _ in READ_REPLIES] + [
        b"tl2 1100", b"ti2 1250", b"th2 1900", b"ts2 30", b"is 2800", b"ms 7500", b"fsr 1200",
        b"fsi 20", b"ft 1500", b"thrcw 1", b"commw 5", b"tl 1500", b"ts 50", b"tf", b"bzoff",
        b"hta 130 126 122 118 114 110 106 103 100 100 100 98 96 94 92 90",
        b"ha 100 97 94 91 88 85 82 79 76 73 70 67 64", b"ptr 12", b"ptw 12 -5", b"ppw9417",
        b"ppi9417", b"MON"]
    write(t, "every-command", b"\x00" + b"".join(frame(c) for c in commands))
    write(t, "time-passes", b"\x01" + frame(b"MON") + STX + b"\xff" + ETX + b"\x00" + frame(b"MON")
          + frame(b"TOT"))
    write(t, "overlong-and-power-cycle", b"\x02" + STX + b"a" * 1100 + ETX + b"\x00" + frame(b"ms 6000")
          + STX + b"x" + ETX + b"\x00" + frame(b"msr") + frame(b"MON"))
    write(t, "noise-and-cut", b"\x00" + b"\x03\x11" + STX + b"tlr" + STX + b"tlr" + ETX + b"\x00"
          + frame(b"tlr"))


def main() -> None:
    # Only the folders written here are replaced: other targets keep seeds
    # of their own in corpus/.
    makers = (receive_reply, monitor_record, monitor_tick, text_rules, codecs, settings_sequence,
              port_name, sim_frames)
    for make in makers:
        shutil.rmtree(os.path.join(CORPUS, make.__name__), ignore_errors=True)
        make()


if __name__ == "__main__":
    main()
