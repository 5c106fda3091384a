// A source that only reads: the file-writes rule finds nothing here.
void reads() {
    file.open(QIODevice::ReadOnly);
    int fd = ::open(name, O_RDONLY | O_NONBLOCK);
    recreate(name);
}
