// Another program that wants the arm's serial port: opens the device given on
// the command line in one of several ways and says whether it got it.
//   port_holder <device> <how> hold   holds the port until its standard input ends
//   port_holder <device> <how> try    lets go at once
// <how> is one of
//   qt       QSerialPort, the ordinary Qt way (lock file and exclusive mode)
//   panel    the panel's own port component, as another copy of the panel
//   plain    a plain open(2), as a terminal program or a script would
//   flock    a plain open plus flock(2), as programs that lock ports that way
//   hidden   flock(2) on a descriptor that then leaves every descriptor
//            table (it waits in a socket): a lock whose holder cannot be
//            seen among the processes, as another user's would not be
// It prints "held" or "refused"; the exit code is 0 when it got the port.
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int openPlainly(const char *device)
{
    return ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool lock(int fd) { return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// Sends `fd` into a socket of this process that never reads it, and closes
// it here: the open device and its lock live on in the socket alone.
bool hide(int fd)
{
    static int sockets[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    char byte = 0;
    struct iovec data = {&byte, 1};
    union {
        struct cmsghdr header;
        char space[CMSG_SPACE(sizeof(int))];
    } control = {};
    struct msghdr message = {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.space;
    message.msg_controllen = sizeof control.space;
    struct cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    if (::sendmsg(sockets[0], &message, 0) != 1)
        return false;
    ::close(fd);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString device = QString::fromLocal8Bit(argv[1]);
    const QByteArray how = argv[2];
    QSerialPort port;
    platform::SerialPort panelPort;
    bool held = false;
    if (how == "qt") {
        port.setPortName(device);
        held = port.open(QIODevice::ReadWrite);
    } else if (how == "panel") {
        platform::SerialPort::SetResolver([device](int n) { return n == 1 ? device : QString(); });
        held = panelPort.Start();
    } else if (how == "plain") {
        held = openPlainly(argv[1]) >= 0;
    } else if (how == "flock") {
        held = lock(openPlainly(argv[1]));
    } else if (how == "hidden") {
        const int fd = openPlainly(argv[1]);
        held = lock(fd) && hide(fd);
    } else {
        return 2;
    }
    std::puts(held ? "held" : "refused");
    std::fflush(stdout);
    if (held && QByteArray(argv[3]) == "hold") {
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
        }
    }
    return held ? 0 : 1;
}
