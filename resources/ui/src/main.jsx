import { createRoot } from 'react-dom/client';
import { Surface } from './Surface.jsx';
import './styles.css';

createRoot(document.getElementById('wrap')).render(<Surface />);
