<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>Choices</name>
    <message>
        <source>Stretch</source>
        <translation>Ampliar</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajustar</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Lado a lado</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Espelhado</translation>
    </message>
    <message>
        <source>Seamless</source>
        <translation>Sem emendas</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Padrão</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>Gradiente</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Degraus</translation>
    </message>
    <message>
        <source>Dots</source>
        <translation>Pontos</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>Onda</translation>
    </message>
    <message>
        <source>RGB Cycle</source>
        <translation>Ciclo RGB</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Inferior</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Superior</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Esquerda</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Direita</translation>
    </message>
    <message>
        <source>Cat</source>
        <translation>Gato</translation>
    </message>
    <message>
        <source>Parrot</source>
        <translation>Papagaio</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>Cavalo</translation>
    </message>
</context>
<context>
    <name>CpuPetManager</name>
    <message>
        <source>CPU %1 %</source>
        <translation>CPU %1%</translation>
    </message>
</context>
<context>
    <name>StripNotice</name>
    <message>
        <source>The strip is hidden: no compositing manager is running, and without one the strip cannot be see-through and would cover your panel. It comes back by itself when one starts (picom, for example, or compositing switched on in your desktop&apos;s settings).</source>
        <translation>A faixa está oculta: nenhum gerenciador de composição está em execução e, sem um, a faixa não pode ficar transparente e cobriria o seu painel. Ela volta sozinha assim que um for iniciado (o picom, por exemplo, ou a composição ativada nas configurações do seu ambiente de trabalho).</translation>
    </message>
    <message>
        <source>No panel to dress: this Wayland desktop does not let programs lie over its panel (KDE Plasma, sway and other wlroots desktops do). Choose an X11 session when you log in to see the strip.</source>
        <translation>Nenhum painel para decorar: este ambiente Wayland não permite que programas fiquem sobre o painel dele (o KDE Plasma, o sway e outros ambientes wlroots permitem). Escolha uma sessão X11 ao fazer login para ver a faixa.</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel keeping an edge of your screen free (a panel that hides itself keeps none). The strip appears as soon as one does.</source>
        <translation>Nenhum painel para decorar: o Lumistrip não encontrou nenhum painel que mantenha livre uma borda da tela (um painel que se oculta automaticamente não mantém nenhuma). A faixa aparece assim que algum fizer isso.</translation>
    </message>
    <message>
        <source>No panel to dress: %1 draws its panels inside the desktop itself, and the strip can lie only over an edge of the screen that one keeps free. None does now (a panel that hides itself keeps none).</source>
        <translation>Nenhum painel para decorar: o %1 desenha seus painéis dentro da própria área de trabalho, e a faixa só pode ficar sobre uma borda da tela que um painel mantenha livre. Nenhum faz isso agora (um painel que se oculta automaticamente não mantém nenhuma).</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel along an edge of your screen (one that spans at least half of that edge). The strip appears as soon as one starts.</source>
        <translation>Nenhum painel para decorar: o Lumistrip não encontrou nenhum painel ao longo de uma borda da tela (que ocupe pelo menos metade dessa borda). A faixa aparece assim que algum for iniciado.</translation>
    </message>
</context>
<context>
    <name>TrayApp</name>
    <message>
        <source>Enable Overlay</source>
        <translation>Ativar sobreposição</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Ativar visualizador</translation>
    </message>
    <message>
        <source>Enable CPU Pet</source>
        <translation>Ativar mascote da CPU</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Sair</translation>
    </message>
</context>
<context>
    <name>lumistrip::SettingsDialog</name>
    <message>
        <source>Pet drawn for a dark panel</source>
        <translation>Mascote para painel escuro</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Iniciar com a sessão</translation>
    </message>
    <message>
        <source>Force dark taskbar</source>
        <translation>Barra de tarefas escura</translation>
    </message>
    <message>
        <source>Start with Windows</source>
        <translation>Iniciar com o Windows</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Welcome to Lumistrip!&lt;/h3&gt;&lt;b&gt;Display Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Choose Background:&lt;/b&gt; Select a GIF or image for your taskbar.&lt;br&gt;&amp;bull; &lt;b&gt;Mode:&lt;/b&gt; Control how the image is displayed (stretch, fit, tile).&lt;br&gt;&amp;bull; &lt;b&gt;Opacity:&lt;/b&gt; Change the transparency of the background (max 90%).&lt;br&gt;&amp;bull; &lt;b&gt;X/Y Offset:&lt;/b&gt; Pan the image left/right and up/down in &apos;Fit&apos; mode.&lt;br&gt;&lt;br&gt;&lt;b&gt;Visualizer Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Visualizer:&lt;/b&gt; Show an audio visualizer that reacts to system sound.&lt;br&gt;&amp;bull; &lt;b&gt;Height/Width/Position:&lt;/b&gt; Customize the size and location of the visualizer.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pet Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Pet:&lt;/b&gt; Show an animated pet in your system tray that reacts to CPU usage.&lt;br&gt;&amp;bull; &lt;b&gt;Pet Tint &amp; Opacity:&lt;/b&gt; Apply a custom color overlay and control its transparency.&lt;br&gt;&lt;br&gt;&lt;b&gt;System Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; Let the app launch automatically when you log in.</source>
        <translation>&lt;h3&gt;Bem-vindo ao Lumistrip!&lt;/h3&gt;&lt;b&gt;Aba Tela:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Escolher fundo:&lt;/b&gt; seleciona um GIF ou uma imagem para a barra de tarefas.&lt;br&gt;&amp;bull; &lt;b&gt;Modo:&lt;/b&gt; controla como a imagem é exibida (ampliar, ajustar, lado a lado).&lt;br&gt;&amp;bull; &lt;b&gt;Opacidade:&lt;/b&gt; altera a transparência do fundo (máx. 90%).&lt;br&gt;&amp;bull; &lt;b&gt;Deslocamento X/Y:&lt;/b&gt; move a imagem para a esquerda/direita e para cima/baixo no modo “Ajustar”.&lt;br&gt;&lt;br&gt;&lt;b&gt;Aba Visualizador:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Ativar visualizador:&lt;/b&gt; mostra um visualizador de áudio que reage ao som do sistema.&lt;br&gt;&amp;bull; &lt;b&gt;Altura/Largura/Posição:&lt;/b&gt; personaliza o tamanho e a posição do visualizador.&lt;br&gt;&lt;br&gt;&lt;b&gt;Aba Mascote:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Ativar mascote:&lt;/b&gt; mostra na área de notificação um mascote animado que reage ao uso da CPU.&lt;br&gt;&amp;bull; &lt;b&gt;Tonalidade e opacidade:&lt;/b&gt; aplica uma cor personalizada sobre o mascote e controla sua transparência.&lt;br&gt;&lt;br&gt;&lt;b&gt;Aba Sistema:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; inicia o app automaticamente quando você faz login.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nenhuma</translation>
    </message>
    <message>
        <source>Choose Image or Animation</source>
        <translation>Escolher imagem ou animação</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Arquivos de imagem</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Tela</translation>
    </message>
    <message>
        <source>Visualizer</source>
        <translation>Visualizador</translation>
    </message>
    <message>
        <source>Pet</source>
        <translation>Mascote</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>MORE</source>
        <translation>MAIS</translation>
    </message>
    <message>
        <source>%1 Settings</source>
        <translation>Configurações do %1</translation>
    </message>
    <message>
        <source>Choose Background</source>
        <translation>Escolher fundo</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modo:</translation>
    </message>
    <message>
        <source>Panel edge:</source>
        <translation>Posição do painel:</translation>
    </message>
    <message>
        <source>Opacity (Max 90%):</source>
        <translation>Opacidade (máx. 90%):</translation>
    </message>
    <message>
        <source>Background X Offset:</source>
        <translation>Deslocamento X do fundo:</translation>
    </message>
    <message>
        <source>Background Y Offset:</source>
        <translation>Deslocamento Y do fundo:</translation>
    </message>
    <message>
        <source>(Offsets are for &apos;Fit&apos; mode only)</source>
        <translation>(Deslocamentos apenas no modo “Ajustar”)</translation>
    </message>
    <message>
        <source>Enable Glass Effect</source>
        <translation>Ativar efeito de vidro</translation>
    </message>
    <message>
        <source>Visualizer:</source>
        <translation>Visualizador:</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Ativar visualizador</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Tema:</translation>
    </message>
    <message>
        <source>Choose Color</source>
        <translation>Escolher cor</translation>
    </message>
    <message>
        <source>Viz Opacity:</source>
        <translation>Opacidade das barras:</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Sensitivity:</source>
        <translation>Sensibilidade:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Posição:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Largura:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Altura:</translation>
    </message>
    <message>
        <source>Enable Pet</source>
        <translation>Ativar mascote</translation>
    </message>
    <message>
        <source>Open pets folder</source>
        <translation>Pasta de mascotes</translation>
    </message>
    <message>
        <source>Animal:</source>
        <translation>Animal:</translation>
    </message>
    <message>
        <source>Enable Pet Tint</source>
        <translation>Ativar tonalidade</translation>
    </message>
    <message>
        <source>Choose Pet Tint</source>
        <translation>Escolher tonalidade</translation>
    </message>
    <message>
        <source>Tint Opacity:</source>
        <translation>Opacidade da tonalidade:</translation>
    </message>
    <message>
        <source>Enable Overlay</source>
        <translation>Ativar sobreposição</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Padrão do sistema</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Idioma:</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Visit %1</source>
        <translation>Visitar %1</translation>
    </message>
    <message>
        <source>How to Use Lumistrip</source>
        <translation>Como usar o Lumistrip</translation>
    </message>
</context>
</TS>
