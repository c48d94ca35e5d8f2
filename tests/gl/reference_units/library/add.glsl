// Union of two distance-material pairs: keeps the nearer one; on a tie the second wins.
void add(in vec2 sda, in vec2 sdb, out vec2 sdf)
{
    sdf = (sda.x < sdb.x) ? sda : sdb;
}
