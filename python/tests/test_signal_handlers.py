"""Ctrl+C in read_many under a SIGINT handler that is not Python's default:
one set in C, outside Python's knowledge (as an extension module or the
program that embeds Python sets one), stays in place and has the signal,
during a read and after it; one set with signal.signal is called, and the
read goes on."""

import subprocess
import sys
import time
from pathlib import Path

import pytest

import readquib
from intout import EXAMPLES

pytestmark = pytest.mark.skipif(sys.platform == "win32", reason="SIGINT and libc's signal()")

# The C handler is libc's _exit, which takes the signal's number for the
# exit status: a process it ends exits with 2, not with Python's
# KeyboardInterrupt. It is set through ctypes after Python started, so that
# Python's own table still names its default handler.
CHILD = """
import ctypes, signal, sys, time
handler, how = sys.argv[2], sys.argv[3]
handled = []
if handler == "c":
    libc = ctypes.CDLL(None)
    libc.signal.argtypes = [ctypes.c_int, ctypes.c_void_p]
    libc.signal.restype = ctypes.c_void_p
    libc.signal(signal.SIGINT, ctypes.cast(libc._exit, ctypes.c_void_p))
else:
    signal.signal(signal.SIGINT, lambda number, frame: handled.append(number))
import readquib
short, long = [sys.argv[1]] * 100, [sys.argv[1]] * 3000
# A short read and a long one before the signal: neither may have taken the
# handler's place.
readquib.read_many(short, progress=True)
readquib.read_many(long, progress=True)
print("ready", flush=True)
deadline = time.monotonic() + 60
while not handled and time.monotonic() < deadline:
    readquib.read_many(short if how == "short" else long, progress=True)
results = readquib.read_many(short)
print("finished", len(handled), len(results), flush=True)
"""


@pytest.mark.parametrize("how", ["short", "long"])
@pytest.mark.parametrize("handler", ["c", "python"])
def test_ctrl_c_goes_to_the_handler_in_place(handler, how):
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(EXAMPLES[0]), handler, how],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=Path(readquib.__file__).parents[1])
    try:
        assert child.stdout.readline() == b"ready\n"
        time.sleep(0.5)
        child.send_signal(2)
        out, err = child.communicate(timeout=120)
    finally:
        child.kill()
    said = b"\n".join(line for line in err.replace(b"\r", b"\n").splitlines() if line and b" files read" not in line)
    assert said == b"", said.decode(errors="replace")
    if handler == "c":
        assert child.returncode == 2 and out == b""
    else:
        assert child.returncode == 0 and out == b"finished 1 100\n"
