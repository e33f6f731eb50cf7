// Another program that holds a serial port as the environment does (Qt SerialPort: its lock
// file and the device's exclusive mode): port_holder PATH opens PATH, prints "held" (or
// "failed") and keeps the port until its standard input ends.
#include <QCoreApplication>
#include <QSerialPort>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  QSerialPort port;
  port.setPortName(QString::fromLocal8Bit(argv[1]));
  if (!port.open(QIODevice::ReadWrite)) {
    std::printf("failed %s\n", qPrintable(port.errorString()));
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {}
  return 0;
}
