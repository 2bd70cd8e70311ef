#!/usr/bin/env python3
"""The document printer end to end, on a real print server.

Starts a private cupsd (its own configuration, spool, programs folder and
socket under a temporary folder, so a system cupsd is neither needed nor
touched), installs the printer with kovira-printer-setup, prints a three-page
PDF made by ghostscript as an ordinary user, and checks what the client would
see: three JPEG pages in the user's export folder, owned by that user, of the
right size and quality (read by ImageMagick), and the notices 2, (4, 5) x 3, 3
on a UDP listener; then a job with other paper, resolution and quality. Jobs
of root and of unknown users must be refused, and an ordinary user may set
their default printer but not install one. Everything it started or made is
stopped and removed at the end.

Usage: cups_end_to_end.py BUILD_BIN_FOLDER. Exits 77 (skipped) when not run as
root or when a tool is missing.
"""
import os
import pwd
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
USER = "kovira-e2e"
USER_COMMENT = "Kovira document printer test"
QUEUE = "KoviraDocLoader"
TITLE = "Three pages"
SETTINGS_FOLDER = ".config/KOVIRA DADUREREVOZUZU"
SETTINGS_FILE = "Kovira Live 6 Document Loader.conf"
NOTICE_SIZE = 518
TOOLS = ("cupsd", "lp", "lpstat", "gs", "identify", "runuser", "useradd", "userdel", "usermod")

# A4 pages, each with its number and a red square 200 points wide, 72 points
# from the left and 400 from the bottom.
POSTSCRIPT = """%!PS
/Helvetica findfont 48 scalefont setfont
1 1 3 {
  /n exch def
  72 700 moveto (Page ) show n 3 string cvs show
  1 0 0 setrgbcolor 72 400 200 200 rectfill 0 setgray
  showpage
} for
"""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(arguments, **kwargs):
    return subprocess.run(arguments, capture_output=True, text=True, timeout=120, **kwargs)


class PrivateCupsd:
    """A cupsd whose every file lives below `root`."""

    def __init__(self, root):
        self.root = root
        self.socket = os.path.join(root, "run", "cups.sock")
        self.error_log = os.path.join(root, "log", "error_log")
        self.serverbin = os.path.join(root, "serverbin")
        self.process = None

    def prepare(self):
        for folder in ("conf/ppd", "conf/ssl", "spool/tmp", "cache", "state", "log", "run",
                       "serverbin/backend", "serverbin/filter"):
            os.makedirs(os.path.join(self.root, folder), mode=0o755)
        # The system's programs, with backend and filter folders of our own for
        # the installation to copy into.
        system = run(["cups-config", "--serverbin"]).stdout.strip() or "/usr/lib/cups"
        for entry in os.listdir(system):
            source = os.path.join(system, entry)
            if entry in ("backend", "filter"):
                for program in os.listdir(source):
                    os.symlink(os.path.join(source, program), os.path.join(self.serverbin, entry, program))
            elif not entry.endswith("-available"):
                os.symlink(source, os.path.join(self.serverbin, entry))
        r = self.root
        with open(os.path.join(r, "conf", "cups-files.conf"), "w") as f:
            f.write(f"""ServerRoot {r}/conf
RequestRoot {r}/spool
TempDir {r}/spool/tmp
CacheDir {r}/cache
StateDir {r}/state
ServerBin {self.serverbin}
DataDir /usr/share/cups
AccessLog {r}/log/access_log
ErrorLog {self.error_log}
PageLog {r}/log/page_log
Printcap {r}/run/printcap
User lp
Group lp
SystemGroup root
FileDevice No
""")
        with open(os.path.join(r, "conf", "cupsd.conf"), "w") as f:
            f.write(f"""LogLevel debug
Listen {self.socket}
Browsing No
WebInterface No
DefaultShared No
<Location />
  Order allow,deny
  Allow all
</Location>
""")

    def start(self):
        self.process = subprocess.Popen(
            ["cupsd", "-f", "-c", os.path.join(self.root, "conf", "cupsd.conf"),
             "-s", os.path.join(self.root, "conf", "cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if "is running" in run(["lpstat", "-h", self.socket, "-r"]).stdout:
                return
            check(self.process.poll() is None, "cupsd ended at start:\n" + self.log_tail())
            time.sleep(0.2)
        raise Failure("cupsd did not answer within 30 s")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def log_tail(self, lines=60):
        try:
            with open(self.error_log, errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return "(no error log)"


class TestUser:
    """An ordinary user with its home below the test's folder. A user of that
    name left by an earlier run is reused; one of someone else is not."""

    def __init__(self, home):
        self.home = home
        self.created = False

    def make(self):
        try:
            entry = pwd.getpwnam(USER)
        except KeyError:
            entry = None
        if entry is None:
            result = run(["useradd", "-M", "-d", self.home, "-s", "/usr/sbin/nologin", "-c", USER_COMMENT, USER])
            check(result.returncode == 0, "useradd failed: " + result.stderr)
        else:
            check(entry.pw_gecos == USER_COMMENT, f"a user {USER} exists that this test did not make")
            run(["usermod", "-d", self.home, USER])
        self.created = True
        entry = pwd.getpwnam(USER)
        os.makedirs(self.home, mode=0o700)
        os.chown(self.home, entry.pw_uid, entry.pw_gid)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid

    def write_settings(self, export_folder, port, pattern="Slide_"):
        folder = os.path.join(self.home, SETTINGS_FOLDER)
        os.makedirs(folder, mode=0o700, exist_ok=True)
        with open(os.path.join(folder, SETTINGS_FILE), "w") as f:
            f.write(f"[General]\nCurrentExportFolder={export_folder}\nFileNamePattern={pattern}\n"
                    f"Host=127.0.0.1\nPort={port}\n")
        for path in (os.path.join(self.home, ".config"), folder, os.path.join(folder, SETTINGS_FILE)):
            os.chown(path, self.uid, self.gid)

    def remove(self):
        if self.created:
            run(["userdel", USER])


def print_as(user, cupsd, document, home=None, options=()):
    """Submits the document; returns the job number."""
    command = ["lp", "-h", cupsd.socket, "-d", QUEUE, "-t", TITLE, *options, document]
    if user:
        command = ["runuser", "-u", user, "--", "env", f"HOME={home}",
                   f"XDG_CONFIG_HOME={home}/.config"] + command
    result = run(command)
    check(result.returncode == 0, "lp failed: " + result.stdout + result.stderr)
    found = re.search(rf"{QUEUE}-(\d+)", result.stdout)
    check(found is not None, "lp printed no job number: " + result.stdout)
    return int(found.group(1))


def collect_notices(listener, timeout):
    """Notices until the document-ended one (kind 3), as (kind, page count, path, name, job)."""
    notices = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        listener.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            data = listener.recv(2048)
        except socket.timeout:
            break
        check(len(data) == NOTICE_SIZE, f"a notice of {len(data)} bytes")
        job, = struct.unpack_from("<I", data, 0)
        pages, = struct.unpack_from("<i", data, 255)
        status, kind = struct.unpack_from("<iI", data, 510)
        check(status == 0, "a notice with status " + str(status))
        name = data[5:5 + data[4]].decode()
        path = data[260:260 + data[259]].decode()
        notices.append((kind, pages, path, name, job))
        if kind == 3:
            break
    return notices


def wait_until_done(cupsd, job, timeout=120):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if f"{QUEUE}-{job} " not in run(["lpstat", "-h", cupsd.socket, "-o", QUEUE]).stdout:
            return
        time.sleep(0.5)
    raise Failure(f"job {job} did not leave the queue")


def check_print_job(cupsd, user, root):
    export_folder = os.path.join(user.home, "pages")
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.bind(("127.0.0.1", 0))
    try:
        user.write_settings(export_folder, listener.getsockname()[1])
        document = os.path.join(root, "three-pages.pdf")
        with open(os.path.join(root, "three-pages.ps"), "w") as f:
            f.write(POSTSCRIPT)
        result = run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sPAPERSIZE=a4",
                      "-sOutputFile=" + document, os.path.join(root, "three-pages.ps")])
        check(result.returncode == 0, "ghostscript failed: " + result.stderr)
        os.chmod(document, 0o644)

        job = print_as(USER, cupsd, document, user.home)
        notices = collect_notices(listener, timeout=180)
    finally:
        listener.close()

    pages = [os.path.join(export_folder, f"Slide_{n}.jpg") for n in (1, 2, 3)]
    expected = [(2, 0, export_folder, TITLE, job)]
    for n, page in enumerate(pages, start=1):
        expected += [(4, n, export_folder, "", job), (5, n, page, "", job)]
    expected.append((3, 3, export_folder, "", job))
    check(notices == expected, "notices:\n" + "\n".join(map(str, notices)) + "\nexpected:\n" +
          "\n".join(map(str, expected)))

    wait_until_done(cupsd, job)
    check(sorted(os.listdir(export_folder)) == ["Slide_1.jpg", "Slide_2.jpg", "Slide_3.jpg"],
          "pages written: " + str(os.listdir(export_folder)))
    for page in pages:
        info = os.stat(page)
        check(info.st_uid == user.uid, page + " does not belong to the job's user")
        shape = run(["identify", "-format", "%w %h %Q %m", page]).stdout
        check(shape == "2496 3507 80 JPEG", f"{page}: {shape}")
        # The red square: 72..272 points from the left, 400..600 from the bottom.
        centre = run(["identify", "-format", "%[fx:int(255*p{716,1425}.r)] %[fx:int(255*p{716,1425}.g)]",
                      page]).stdout.split()
        check(int(centre[0]) > 230 and int(centre[1]) < 30, f"{page}: the square is {centre}")


def check_job_options(cupsd, user, root):
    """Paper, resolution and quality chosen for the job reach the pages."""
    export_folder = os.path.join(user.home, "pages")
    user.write_settings(export_folder, 9, pattern="Options_")
    options = ["-P", "2", "-o", "PageSize=Letter", "-o", "Resolution=100dpi", "-o", "KoviraQuality=100"]
    job = print_as(USER, cupsd, os.path.join(root, "three-pages.pdf"), user.home, options)
    wait_until_done(cupsd, job)
    page = os.path.join(export_folder, "Options_1.jpg")
    check(os.path.exists(page), "the page with options is missing:\n" + "\n".join(os.listdir(export_folder)))
    # Letter at 100 dpi: 850 x 1100 pixels, 864 wide with the padding.
    shape = run(["identify", "-format", "%w %h %Q", page]).stdout
    check(shape == "864 1100 100", f"{page}: {shape}")


def check_backend_refusals(cupsd):
    """The backend, run as CUPS runs it, refuses root and unknown users and cancels the job."""
    backend = os.path.join(cupsd.serverbin, "backend", "kovira-docloader")
    for user, reason in (("root", "jobs of root are not printed"),
                         ("kovira-no-such-user", 'unknown user "kovira-no-such-user"')):
        result = subprocess.run([backend, "7", user, "title", "1", ""], input=b"\x71\x72\x73",
                                capture_output=True, timeout=60)
        check(result.returncode == 5, f"the backend answered {result.returncode} for {user}")
        check(reason in result.stderr.decode(errors="replace"), f"{user}: {result.stderr!r}")


def check_user_setup(cupsd, user, root, bin_folder):
    """An ordinary user may choose their default printer, but not install one."""
    setup = os.path.join(root, "kovira-printer-setup")  # where the user can run it
    shutil.copy(os.path.join(bin_folder, "kovira-printer-setup"), setup)
    os.chmod(setup, 0o755)
    as_user = ["runuser", "-u", USER, "--", "env", f"HOME={user.home}", setup, "--server", cupsd.socket]
    result = run(as_user + ["set-default", QUEUE])
    check(result.returncode == 0, "set-default failed: " + result.stdout + result.stderr)
    check(run(as_user + ["get-default"]).stdout.strip() == QUEUE, "the default printer was not kept")
    check(os.path.exists(os.path.join(user.home, ".cups", "lpoptions")), "no lpoptions for the user")
    result = run(as_user + ["set-default", "NoSuchPrinter"])
    check(result.returncode == 1 and "NoSuchPrinter" in result.stderr, "a missing printer became the default")
    result = run(as_user + ["install"])
    check(result.returncode == 1 and "administrator rights" in result.stderr,
          "install without root: " + result.stdout + result.stderr)


def check_root_is_refused(cupsd, root):
    # Had the backend printed it, the pages would go to root's default folder.
    root_pages = os.path.join(pwd.getpwuid(0).pw_dir, "KoviraTemp")
    existed = os.path.exists(root_pages)
    job = print_as(None, cupsd, os.path.join(root, "three-pages.pdf"))
    wait_until_done(cupsd, job)
    check("jobs of root are not printed" in cupsd.log_tail(400), "the backend did not refuse root")
    check(existed or not os.path.exists(root_pages), "a job of root wrote pages")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    bin_folder = os.path.abspath(sys.argv[1])
    if os.geteuid() != 0:
        print("skipped: cupsd, useradd and runuser need root")
        return SKIPPED
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return SKIPPED

    root = tempfile.mkdtemp(prefix="kovira-cups.")
    os.chmod(root, 0o755)  # the filters run as lp and the test user reads below it
    cupsd = PrivateCupsd(root)
    user = TestUser(os.path.join(root, "home"))
    try:
        cupsd.prepare()
        cupsd.start()
        setup = [os.path.join(bin_folder, "kovira-printer-setup"), "--server", cupsd.socket,
                 "--serverbin", cupsd.serverbin]
        result = run(setup + ["install"])
        check(result.returncode == 0, "install failed: " + result.stdout + result.stderr)
        check(run(setup + ["status"]).stdout.strip() == "installed", "the queue is missing after install")
        description = run(["lpstat", "-h", cupsd.socket, "-l", "-p", QUEUE]).stdout
        check("Kovira Live 6 Document Loader (x64)" in description, "description: " + description)
        mode = os.stat(os.path.join(cupsd.serverbin, "backend", "kovira-docloader")).st_mode & 0o777
        check(mode == 0o700, f"backend mode {mode:o}")

        user.make()
        check_print_job(cupsd, user, root)
        check_job_options(cupsd, user, root)
        check_root_is_refused(cupsd, root)
        check_backend_refusals(cupsd)
        check_user_setup(cupsd, user, root, bin_folder)

        result = run(setup + ["uninstall"])
        check(result.returncode == 0, "uninstall failed: " + result.stdout + result.stderr)
        check(run(setup + ["status"]).stdout.strip() == "not installed", "the queue is still there")
        check(not os.path.exists(os.path.join(cupsd.serverbin, "backend", "kovira-docloader")),
              "the backend is still installed")
        print("the document printer printed three pages and sent 8 notices")
        return 0
    except Failure as failure:
        print("FAILED: " + str(failure))
        print("---- cupsd error log ----")
        print(cupsd.log_tail())
        return 1
    finally:
        cupsd.stop()
        user.remove()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
