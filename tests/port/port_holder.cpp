// Another program that wants the arm's serial port: opens the device given on
// the command line the ordinary Qt way and says whether it got it.
//   port_holder <device> hold   holds the port until its standard input ends
//   port_holder <device> try    lets go at once
// It prints "held" or "refused"; the exit code is 0 when it got the port.
#include <QCoreApplication>
#include <QSerialPort>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QSerialPort port;
    port.setPortName(QString::fromLocal8Bit(argv[1]));
    const bool held = port.open(QIODevice::ReadWrite);
    std::puts(held ? "held" : "refused");
    std::fflush(stdout);
    if (held && QByteArray(argv[2]) == "hold") {
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
        }
    }
    return held ? 0 : 1;
}
