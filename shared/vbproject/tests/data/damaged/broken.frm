VERSION 5.00
Begin VB.Form frmBroken 
   Caption         =   "Broken"
   Begin VB.Label lblOne 
      Caption         =   "One"
   End
   Begin VB.Frame fraCut 
      BeginProperty Font 
         Name            =   "Arial"
