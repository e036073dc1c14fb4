"""A display of its own in front of a real X server, forwarding bytes both ways. Each program's
first connection goes straight through; what its later connections send reaches the server
`delay` seconds late, in order, as from a server slow to get round to them."""
import os
import queue
import socket
import struct
import threading
import time

SOCKET_DIR = "/tmp/.X11-unix"


class SlowXProxy:
    """`delay` may change at any time; it holds for what is sent from then on. Starting at 0
    spares a program the lag on every round trip while it opens its connections."""

    def __init__(self, server_display, delay=0.0):
        self.delay = delay
        self._server_path = os.path.join(SOCKET_DIR, "X" + server_display.lstrip(":"))
        self._lock = threading.Lock()
        self._sockets = []
        self._seen_pids = set()
        self.slowed = 0  # connections whose requests were held back
        self._listener, self._path, number = _listen()
        self.display = f":{number}"
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return  # closed
            pid = _peer_pid(client)
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                server.connect(self._server_path)
            except OSError:
                client.close()
                server.close()
                continue
            with self._lock:
                slow = pid in self._seen_pids
                self._seen_pids.add(pid)
                self.slowed += slow
                self._sockets += [client, server]
            threading.Thread(target=_forward, args=(server, client), daemon=True).start()
            threading.Thread(target=self._forward_late if slow else _forward,
                             args=(client, server), daemon=True).start()

    def _forward_late(self, source, target):
        """Each chunk leaves `delay` seconds after it came in; one queue keeps them in order."""
        pending = queue.Queue()
        sender = threading.Thread(target=_send_late, args=(pending, target), daemon=True)
        sender.start()
        while True:
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            pending.put((time.monotonic() + self.delay, data))
            if not data:
                break
        sender.join()
        _shut(target, socket.SHUT_WR)

    def close(self):
        _shut(self._listener, socket.SHUT_RDWR)  # wakes the accepting thread
        self._listener.close()
        os.unlink(self._path)
        with self._lock:
            for sock in self._sockets:
                _shut(sock, socket.SHUT_RDWR)
                sock.close()
            self._sockets.clear()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def _listen():
    """Binds the socket of the first display number from 1000 that nobody holds: binding fails
    if the path exists, so two proxies never share one, and the numbers below are left to
    checks that want a display with no server behind it."""
    for number in range(1000, 2000):
        path = os.path.join(SOCKET_DIR, f"X{number}")
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            listener.bind(path)
        except OSError:
            listener.close()
            continue
        listener.listen(8)
        return listener, path, number
    raise OSError("no free display number between 1000 and 1999")


def _peer_pid(sock):
    creds = sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
    return struct.unpack("3i", creds)[0]


def _shut(sock, how):
    try:
        sock.shutdown(how)
    except OSError:
        pass


def _forward(source, target):
    while True:
        try:
            data = source.recv(65536)
        except OSError:
            data = b""
        if not data:
            break
        try:
            target.sendall(data)
        except OSError:
            break
    _shut(target, socket.SHUT_WR)


def _send_late(pending, target):
    while True:
        due, data = pending.get()
        time.sleep(max(0.0, due - time.monotonic()))
        if not data:
            return
        try:
            target.sendall(data)
        except OSError:
            return
