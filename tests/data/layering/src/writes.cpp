// A source that writes files on its own: each line is one the file-writes rule finds.
void writes() {
    file.open(QIODevice::WriteOnly);
    QSaveFile saved(path);
    FILE* f = fopen(name, "w");
    int fd = ::open(name, O_WRONLY | O_CREAT, 0666);
}
