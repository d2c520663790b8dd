// Short notices the surface shows for a moment when the host could not do
// what a button asked, keyed by the reason the host gives.
export const MANUAL_NOTICES = {
  missing: 'No manual is installed on this system.',
  noViewer: 'No program to open the PDF manual was found.',
};
export const NOTICE_MS = 4000;
