#!/usr/bin/env python3
"""Stand-in for build/bin/mkboard while the project's generator is not built:
writes a board with the same layout (DIR becomes drive C:, home and main
directory C:\\BBS = DIR/BBS) and the same command line. Only the files the
maintenance jobs read are written: SRCONFIG, LMCONF.@@@, USERS, the co-sysop
bitmap and lmextusr. bench/large_board.sh uses mkboard when it exists."""
import argparse, os, random, struct

FIRST = ["SUE", "PETER", "ANNA", "JOHN", "MARY", "TOM", "LISA", "MARK", "KATE", "PAUL", "ZOE", "BEN",
         "CARL", "DORA", "ERIC", "FAY", "GUS", "HAL", "IDA", "JACK", "KIM", "LEO", "MIA", "NED", "OLA",
         "QUIN", "ROY", "SAM", "TINA", "UMA", "VIC", "WES", "XENA", "YURI"]
LAST = ["WRIGHT", "WOOD", "SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES", "EVANS", "THOMAS",
        "JOHNSON", "ROBERTS", "WALKER", "HALL", "GREEN", "KING", "LEE", "CLARK", "BAKER", "HILL"]

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--users", type=int, default=300)
    ap.add_argument("--conferences", type=int, default=6)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--deleted-percent", type=int, default=5)
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    bbs = os.path.join(a.dir, "BBS")
    os.makedirs(bbs, exist_ok=True)
    lines = ["0"] * 143
    lines[2] = "C:\\BBS"
    lines[134] = "C:\\BBS\\"
    lines[137] = "C:\\BBS\\COSYSOP"
    with open(os.path.join(bbs, "SRCONFIG"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())
    with open(os.path.join(bbs, "LMCONF.@@@"), "wb") as f:
        f.write(struct.pack("<H", 500))
        for k in range(a.conferences):
            rec = bytearray(b" " * 500)
            rec[40:65] = ("CONFERENCE %d" % k).ljust(25).encode()
            rec[281] = 0
            rec[284] = 1
            f.write(rec)
    x = max(0, a.conferences - 40)
    ext_len = 4 * x + 3 * ((x + 7) // 8) if x else 0
    filler = bytes(rnd.getrandbits(8) for _ in range(4096))
    with open(os.path.join(bbs, "USERS"), "wb") as users, \
         open(os.path.join(bbs, "COSYSOP"), "wb") as co, \
         open(os.path.join(bbs, "lmextusr") if ext_len else os.devnull, "wb") as ext:
        chunk_u, chunk_c, chunk_e = [], [], []
        for n in range(1, a.users + 1):
            name = "SYSOP" if n == 1 else "%s %s%d" % (rnd.choice(FIRST), rnd.choice(LAST), n)
            rec = bytearray(filler[n % 3000:n % 3000 + 400])
            rec[0:25] = name[:25].ljust(25).encode()
            rec[25:49] = ("CITY %d, ST" % (n % 977)).ljust(24).encode()
            y = rnd.randint(88, 99)
            rec[87:93] = ("%02d%02d%02d" % (y, rnd.randint(1, 12), rnd.randint(1, 28))).encode()
            rec[107] = rnd.choice((10, 10, 10, 20, 20, 30, 50, 100))
            rec[224] = ord("Y") if rnd.randrange(100) < a.deleted_percent else ord("N")
            chunk_u.append(bytes(rec))
            chunk_c.append(filler[n % 2000:n % 2000 + 128])
            if ext_len:
                chunk_e.append(filler[n % 1000:n % 1000 + ext_len])
            if len(chunk_u) == 10000:
                users.write(b"".join(chunk_u)); co.write(b"".join(chunk_c)); ext.write(b"".join(chunk_e))
                chunk_u, chunk_c, chunk_e = [], [], []
        users.write(b"".join(chunk_u)); co.write(b"".join(chunk_c)); ext.write(b"".join(chunk_e))

if __name__ == "__main__":
    main()
