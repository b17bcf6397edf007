/* A program that only exists to carry (or lack) a version resource. */
int main(void)
{
    return 0;
}
