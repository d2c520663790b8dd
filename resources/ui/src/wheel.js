// The wheel's direction: 1 for a notch away from the user (up), -1 towards.
export const wheelDirection = (e) => (e.deltaY < 0 ? 1 : -1);
