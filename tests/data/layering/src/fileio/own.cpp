// The file library itself, where writing is allowed.
void own() { file.open(QIODevice::WriteOnly | QIODevice::Append); }
