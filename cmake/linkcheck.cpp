// Linked with one library whole: the build fails when the library calls into a folder it does not link.
int main()
{
    return 0;
}
