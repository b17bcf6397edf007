/* A program that only exists to carry an icon of a known colour. */
int main(void)
{
    return 0;
}
