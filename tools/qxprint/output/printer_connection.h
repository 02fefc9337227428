#pragma once
// A job sent into a connection (a network printer's raw port): the printer has it only once it
// has read it all, which it says by closing the connection, as network printers do once the
// sender has shut its side.

namespace qx::print {

// Shuts the sending side of the connection `socket` (a stream socket; any other is left as it
// is) and waits, reading and dropping what the other end sends back, until the other end has
// closed it, having read all that was sent: a wait past a second is told. Where the reading side
// was shut already, a close is seen only over TCP; over another (a Unix-domain socket) the job
// is then taken once the other end read all of it. 0, or the error number of why the other end
// has not taken the job (ECONNRESET where it closed or reset the connection first).
int AwaitJobTaken(int socket);

} // namespace qx::print
