#!/usr/bin/env python3
"""The capture-tool dissector against talvex-frame on a table of frames.

Writes two captures (serial frames as link type USER0, and the server protocol over TCP with a
relayed reply split over two segments), decodes them with tshark and the generated talvex.lua,
and compares every frame field and every object with what talvex-frame split/resolve/analyse say.
Exit status 77 when tshark is missing (skipped; 1 under CI), 1 on any difference.
"""
import json
import os
import shutil
import struct
import subprocess
import sys

SEP = "\x1f"


def main():
    lua, frame_tool, work = sys.argv[1:4]
    tshark = shutil.which("tshark")
    if not tshark:
        # CI installs it (scripts/deps.sh): there a missing tool is a failure, not a skip.
        print("SKIP: tshark is not installed (apt-get install tshark)")
        return 1 if os.environ.get("CI") else 77
    os.makedirs(work, exist_ok=True)
    failures = []

    def tf(*args):
        r = subprocess.run([frame_tool, *args], capture_output=True, text=True, cwd=work)
        if r.returncode not in (0,):
            raise RuntimeError(f"talvex-frame {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout.rstrip("\n").split("\n") if r.stdout.strip() else []

    # Parameters named for type 01, one per value type the catalog uses.
    by_type = {}
    scaled = {}  # the same for the scaled units (display divided by the unit's factor)
    for row in tf("catalog", "ParamProperty"):
        code, names, length, ptype, unit, _canset, _flag = row.split("\t")
        if "08*" in names and int(unit, 16) > 0x60 and ptype in ("12", "16", "19") and int(length, 16) >= 4:
            scaled[code] = (code, int(length, 16), ptype)
        if "01*" in names and int(length, 16) >= 4:
            if ptype not in by_type:
                by_type[ptype] = (code, int(length, 16), unit)

    def obj(code, value_hex, error_digit=0):
        c = int(code, 16) | (error_digit << 12)
        return "%02X%02X%02X" % (3 + len(value_hex) // 2, c & 0xFF, c >> 8) + value_hex

    def value_for(ptype, length):
        n = length - 3
        if ptype == "21":
            return "".join("%02X" % ord(ch) for ch in ("Talvex" + " " * n)[:n])
        if ptype == "23":
            return "C0A8010A"[: 2 * n].ljust(2 * n, "0")
        if ptype in ("01", "03", "09", "31"):
            return "01".ljust(2 * n, "0")
        return "".join("%02X" % ((0x35 + 7 * i) & 0xFF) for i in range(n))

    answer_objects = [obj("0003", "01")] + [
        obj(code, value_for(t, length)) for t, (code, length, _u) in sorted(by_type.items())]

    def true_frame(command, response, np_flag, objects, serial=0x0102, site=0x12345678, bad_crc=False):
        inner = "0101" + struct.pack("<I", site).hex().upper() + "01" + \
            struct.pack("<H", serial).hex().upper() + np_flag + "01" + command + response + "".join(objects)
        crc = tf("crc", inner)[0]
        low, high = crc[2:], crc[:2]
        if bad_crc:
            low = "%02X" % (int(low, 16) ^ 0x5A)
        return "7E" + inner + low + high + "7E"

    frames = {
        "query": true_frame("02", "FF", "80", [obj(c, "00" * (n - 3)) for c, n, _u in by_type.values()]),
        "answer": true_frame("02", "00", "00", answer_objects),
        "answer with errors": true_frame("03", "02", "00", [obj("0003", "01")] + [
            obj(c, value_for(t, n), 3 if i % 2 == 0 else 0) for i, (t, (c, n, _u)) in enumerate(sorted(by_type.items()))]),
        # Values holding the flag and the escape byte are escaped on the line.
        "escaped bytes": true_frame("02", "00", "00", [obj("0003", "01"),
                                                       obj(by_type["12"][0], "7E"), obj(by_type["12"][0], "5E")]),
        "bad CRC": true_frame("02", "00", "00", answer_objects, bad_crc=True),
        # Type 08 (object 0003) has parameters in scaled units.
        "scaled values": true_frame("02", "00", "00", [obj("0003", "08")] + [
            obj(c, value_for(t, n)) for c, n, t in scaled.values()]),
        "scaled, no type object": true_frame("02", "00", "00", [obj(c, value_for(t, n)) for c, n, t in scaled.values()]),
        "report": true_frame("01", "FF", "80", [obj("0003", "01")], serial=0x8001),
    }
    escaped = {name: tf("escape", f)[0] for name, f in frames.items()}
    if escaped["escaped bytes"] == frames["escaped bytes"]:
        failures.append("the escape case has nothing to escape")

    # Serial capture: one frame per packet, link type USER0.
    serial_pcap = os.path.join(work, "serial.pcap")
    with open(serial_pcap, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 147))
        for i, name in enumerate(frames):
            data = bytes.fromhex(escaped[name])
            out.write(struct.pack("<IIII", 1000 + i, 0, len(data), len(data)) + data)

    # Server capture: a relay request, then its reply cut in two TCP segments.
    relayed = escaped["answer"]
    request = f"*01A100@02{''.join(o[:6] for o in answer_objects)}#Roof*".encode()
    reply = f"*01A100@127.0.0.1&40001^{relayed}#Roof*".encode()
    cut = len(reply) // 2
    tcp_pcap = os.path.join(work, "server.pcap")
    with open(tcp_pcap, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
        seq = {"c": 1000, "s": 5000}

        def segment(t, from_client, payload, server_port=5212, client_port=40000):
            src, dst = ("c", "s") if from_client else ("s", "c")
            ports = (client_port, server_port) if from_client else (server_port, client_port)
            tcp = struct.pack("!HHIIBBHHH", ports[0], ports[1], seq[src], seq[dst], 5 << 4, 0x18, 65535, 0, 0)
            seq[src] += len(payload)
            total = 20 + len(tcp) + len(payload)
            ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, total, 1, 0, 64, 6, 0, bytes([127, 0, 0, 1]),
                             bytes([127, 0, 0, 1]))
            eth = b"\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x01\x08\x00"
            pkt = eth + ip + tcp + payload
            out.write(struct.pack("<IIII", t, 0, len(pkt), len(pkt)) + pkt)

        segment(1, True, request)
        segment(2, False, reply[:cut])
        segment(3, False, reply[cut:])
        # A server on another port: found by its messages; the equipment list gives the type
        # (08) that names the objects of a frame without object 0003.
        segment(4, False, b"*10demo;@;@B800;@Hall;@1 Road;@2023-01-01 10:00:00;@08*", 7321, 50000)
        segment(5, False, b"*12A100@03&01,B800@08&00,C1@05&01#500*", 7321, 50000)
        segment(6, False, f"*01B800@127.0.0.1&40002^{escaped['scaled, no type object']}#Hall*".encode(),
                7321, 50000)

    obj_fields = ["talvexframe.obj.code", "talvexframe.obj.len", "talvexframe.obj.name",
                  "talvexframe.obj.value", "talvexframe.obj.alert", "talvexframe.obj.error"]
    head_fields = ["talvexframe.site", "talvexframe.equipment", "talvexframe.serial", "talvexframe.np_flag",
                   "talvexframe.command", "talvexframe.command_name", "talvexframe.response",
                   "talvexframe.crc_ok", "talvexframe.escaped"]

    def decode(pcap, fields):
        cmd = [tshark, "-X", "lua_script:" + lua, "-r", pcap, "-T", "fields", "-E", "occurrence=a",
               "-E", "aggregator=" + SEP, "-E", "separator=\t"]
        for f in fields:
            cmd += ["-e", f]
        r = subprocess.run(cmd, capture_output=True, text=True)
        if r.returncode != 0 or "Lua" in r.stderr and "rror" in r.stderr:
            raise RuntimeError("tshark failed: " + r.stderr)
        return [dict(zip(fields, line.split("\t"))) for line in r.stdout.rstrip("\n").split("\n")]

    def expected(true_hex, etype):
        split = dict(line.split(": ", 1) for line in tf("split", true_hex))
        crc_ok = split["CrcCheckHex"] == "".join(reversed(split["CheckCode"].split(" ")))
        analysed = tf("analyse", true_hex)
        at = next(i for i, l in enumerate(analysed) if l.strip().startswith("Check unit:"))
        analysed_ok = "Results: OK" in [l.strip() for l in analysed[at:at + 5]]
        if crc_ok != analysed_ok:
            failures.append(f"talvex-frame split and analyse disagree on the CRC of {true_hex}")
        head = {
            "talvexframe.site": split["SiteNum"],
            "talvexframe.equipment": split["EquipmentNum"],
            "talvexframe.serial": split["SerialId"],
            "talvexframe.np_flag": "0x" + split["NPEachFlag"].lower(),
            "talvexframe.command": "0x" + split["OperateFlag"].lower(),
            "talvexframe.command_name": split["AttributeName"],
            "talvexframe.response": "0x" + split["ResponseFlag"].lower(),
            "talvexframe.crc_ok": "1" if crc_ok else "0",
        }
        rows = [line.split("\t") for line in tf("resolve", etype, split["ObjStr"])]
        objs = {
            "talvexframe.obj.code": [r[0] for r in rows],
            "talvexframe.obj.len": [r[1] for r in rows],
            "talvexframe.obj.name": [r[2] for r in rows],
            "talvexframe.obj.value": [r[3] for r in rows],
            "talvexframe.obj.alert": [r[4] for r in rows],
            "talvexframe.obj.error": [r[5] for r in rows if r[5]],
        }
        return head, objs

    def compare(label, got, true_hex, escaped_hex, etype="01"):
        head, objs = expected(true_hex, etype)
        for f, v in head.items():
            if got.get(f) != v:
                failures.append(f"{label}: {f} is {got.get(f)!r}, talvex-frame says {v!r}")
        for f, values in objs.items():
            have = got.get(f, "")
            have = have.split(SEP) if have else []
            if have != values:
                failures.append(f"{label}: {f} is {have}, talvex-frame says {values}")
        if got.get("talvexframe.escaped") != ("1" if escaped_hex != true_hex else "0"):
            failures.append(f"{label}: escaped is {got.get('talvexframe.escaped')!r}")

    serial = decode(serial_pcap, head_fields + obj_fields)
    if len(serial) != len(frames):
        failures.append(f"{len(serial)} packets decoded, {len(frames)} written")
    for (name, true_hex), got in zip(frames.items(), serial):
        compare(name, got, true_hex, escaped[name], "08" if name == "scaled values" else "01")
    if len(by_type) < 8 or not scaled:
        failures.append(f"only {len(by_type)} value types and {len(scaled)} scaled ones in the table")

    server_fields = ["talvex.code", "talvex.name", "talvex.direction", "talvex.equipment_code",
                     "talvex.equipment_type", "talvex.online", "talvex.max_package",
                     "talvex.address", "talvex.port", "talvex.equipment_name"]
    tcp = decode(tcp_pcap, server_fields + head_fields + obj_fields)
    want_request = {"talvex.code": "01", "talvex.name": "device relay", "talvex.direction": "request",
                    "talvex.equipment_code": "A100", "talvex.equipment_name": "Roof"}
    want_reply = {"talvex.code": "01", "talvex.name": "device relay", "talvex.direction": "reply",
                  "talvex.equipment_code": "A100", "talvex.address": "127.0.0.1", "talvex.port": "40001",
                  "talvex.equipment_name": "Roof"}
    if len(tcp) != 6:
        failures.append(f"{len(tcp)} TCP packets decoded")
    else:
        for f, v in want_request.items():
            if tcp[0].get(f) != v:
                failures.append(f"request: {f} is {tcp[0].get(f)!r}, not {v!r}")
        if tcp[1].get("talvex.code"):
            failures.append("the first half of the reply was decoded on its own")
        for f, v in want_reply.items():
            if tcp[2].get(f) != v:
                failures.append(f"reply: {f} is {tcp[2].get(f)!r}, not {v!r}")
        compare("relayed reply", tcp[2], frames["answer"], relayed)
        if tcp[3].get("talvex.name") != "equipment rows":
            failures.append(f"port 7321: {tcp[3].get('talvex.name')!r}, not the equipment rows")
        sites = {f: tcp[4].get(f) for f in ("talvex.equipment_code", "talvex.equipment_type", "talvex.online",
                                             "talvex.max_package")}
        # Text after the last "," is no item.
        want_sites = {"talvex.equipment_code": SEP.join(["A100", "B800"]),
                      "talvex.equipment_type": SEP.join(["03", "08"]),
                      "talvex.online": SEP.join(["1", "0"]), "talvex.max_package": "500"}
        if sites != want_sites:
            failures.append(f"site states: {sites}, not {want_sites}")
        compare("scaled, relayed on port 7321", tcp[5], frames["scaled, no type object"],
                escaped["scaled, no type object"], "08")

    # The verbose tree names the layers as the client's resolver does.
    verbose = subprocess.run([tshark, "-X", "lua_script:" + lua, "-r", serial_pcap, "-V"],
                             capture_output=True, text=True).stdout
    for text in ("Access layer(AP)", "Network layer(NP)", "Application Layer(MAP)", "[Check unit right: False]"):
        if text not in verbose:
            failures.append(f"tshark -V shows no {text!r}")

    for f in failures:
        print("FAIL:", f)
    print(json.dumps({"frames": len(frames), "value types": sorted(by_type), "scaled": sorted(scaled), "failures": len(failures)}))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
