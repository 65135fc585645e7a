// The programs of tests/layers only have to link.
int main() {
    return 0;
}
